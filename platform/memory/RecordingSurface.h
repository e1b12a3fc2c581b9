// A dialog surface for tests that records everything a dialog logic does on
// it: the state each control was left in (text, shown, enabled, bitmap), the
// title, the focus, the running timers with their periods, message boxes,
// the end value, and an ordered log of every call and of every message the
// logic was handed.
//
// It also drives a logic one message at a time, as a view would: Open, then
// timer messages, clicks and seconds of a clock that only moves when told.
// As in the real views nothing reaches the logic once it has ended, and a
// click on a control the logic disabled or hid does not happen; only
// cancel (command 2) always arrives, as Escape and the close box send it
// whatever the buttons show.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "layers/DialogLayer.h"

namespace kova {

struct SurfaceEvent {
    enum class Kind {
        // Messages handed to the logic.
        Open,
        Timer,
        Command,
        // A click the view refused: its control is disabled or hidden.
        Refused,
        // Calls the logic made on the surface.
        Title,
        Text,
        Show,
        Enable,
        Focus,
        Bitmap,
        StartTimer,
        StopTimer,
        End,
        MessageBox,
    };
    Kind kind;
    int id = 0;              // control, timer or command id
    std::int64_t value = 0;  // shown or enabled (1/0), bitmap id, period in ms, end value
    std::string text;        // title, control text, message box "caption|text"
    // The message being handled when this happened: 0 the opening, then 1,
    // 2, ... for each timer message and command in order.
    int message = 0;
};

// One line per event: "open", "timer 1", "command 1", "refused 1",
// "title T", "text 213 44", "show 216", "hide 216", "enable 1",
// "disable 1", "focus 1", "bitmap 217 732", "start timer 1 1000",
// "stop timer 1", "end 3", "message box caption|text".
std::string Describe(const SurfaceEvent& event);

class RecordingSurface : public DialogSurface {
public:
    // What the logic left on the surface. A control absent from a map was
    // never set that way and is as its template made it.
    std::string title;
    std::map<int, std::string> texts;
    std::map<int, bool> shown;
    std::map<int, bool> enabled;
    std::map<int, int> bitmaps;  // control id -> bitmap resource id
    std::optional<int> focus;
    std::map<int, std::uint32_t> timers;    // running timers: id -> period in ms
    std::vector<std::string> messageBoxes;  // "caption|text"
    std::optional<std::int32_t> ended;      // the first end value counts
    int timerMessages = 0;                  // timer messages handed to the logic
    std::vector<SurfaceEvent> events;

    // The whole log, one Describe line per event.
    std::vector<std::string> Log() const;
    // The calls the logic made while handling message `message` (0: the
    // opening), without the message itself.
    std::vector<std::string> During(int message) const;
    // Every text a control was given, in order.
    std::vector<std::string> TextsOf(int controlId) const;
    // Messages handed to the logic so far, the opening not counted.
    int Messages() const { return messages_; }
    // Whether a click on `commandId` reaches the logic now.
    bool Clickable(int commandId) const;

    // Driving a logic as a view does. Each returns whether the message
    // reached the logic (not after its end, not a refused click).
    bool Open(DialogLogic& logic);
    bool Timer(DialogLogic& logic, int timerId);
    bool Click(DialogLogic& logic, int commandId);
    // The clock moves on by `ms`: every running timer fires each time its
    // period is up, the earliest first (the lowest id among equals), as long
    // as the dialog has not ended. Timers start on this clock.
    void Elapse(DialogLogic& logic, std::uint32_t ms);
    void Second(DialogLogic& logic) { Elapse(logic, 1000); }

    // DialogSurface
    void SetTitle(const std::string& text) override;
    void SetItemText(int controlId, const std::string& text) override;
    void ShowItem(int controlId, bool visible) override;
    void EnableItem(int controlId, bool enable) override;
    void SetFocus(int controlId) override;
    void SetButtonBitmap(int controlId, int bitmapId) override;
    void StartTimer(int timerId, std::uint32_t periodMs) override;
    void StopTimer(int timerId) override;
    void End(std::int32_t result) override;
    void MessageBox(const std::string& text, const std::string& caption) override;

private:
    void Note(SurfaceEvent::Kind kind, int id, std::int64_t value = 0, std::string text = {});
    void Handing(SurfaceEvent::Kind kind, int id);

    int messages_ = 0;
    std::uint64_t now_ = 0;                    // the clock, in ms
    struct Due {
        std::uint64_t due;     // when it fires next
        std::uint32_t period;  // as the view runs it
    };
    std::map<int, Due> timerDue_;  // running timer id -> its next message
};

}  // namespace kova
