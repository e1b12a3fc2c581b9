#include "platform/win/dialogs/Win32DialogLayer.h"

#include <exception>

#include "platform/win/dialogs/Win32DialogWindow.h"

namespace kova::win {
namespace {

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    auto* window = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!window) return FALSE;  // messages before WM_INITDIALOG (WM_SETFONT...)
    return window->Handle(hwnd, message, wParam, lParam).value_or(FALSE);
}

}  // namespace

Win32DialogLayer::Win32DialogLayer() : resources_(ModuleOf(reinterpret_cast<const void*>(&DialogProc))) {}

Win32DialogLayer::Win32DialogLayer(HINSTANCE resources) : resources_(resources) {}

HINSTANCE Win32DialogLayer::ModuleOf(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(address), &module);
    return module;
}

std::int32_t Win32DialogLayer::RunModal(DialogLogic& dialog) {
    DialogWindow window(dialog, resources_, opened_);
    DialogBoxParamW(resources_, MAKEINTRESOURCEW(dialog.TemplateId()), GetActiveWindow(), &DialogProc,
                    reinterpret_cast<LPARAM>(&window));
    if (std::exception_ptr failure = window.Failure()) std::rethrow_exception(failure);
    if (!window.Opened()) return kDialogNotShown;
    return window.Result().value_or(kCommandCancel);
}

void Win32DialogLayer::MessageBox(const std::string& text, const std::string& caption) {
    MessageBoxW(nullptr, WideFromAnsi(text).c_str(), WideFromAnsi(caption).c_str(), MB_OK);
}

}  // namespace kova::win
