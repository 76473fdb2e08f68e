/*
 * Positions a dialog by collecting the rectangles of its owner, the monitor's work area and
 * itself, and leaves the arithmetic to CenteredPosition. A failed monitor or rectangle query
 * returns before the window is moved.
 */
#include "window.h"

#include "centering.h"

namespace {

ScreenRect ToScreenRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

void CWindow::CenterOnOwner() const {
    // The owner of a pop-up window is what GetParent gives for it.
    const HWND owner = ::GetParent(m_hWnd);
    // A hidden or minimised owner gives no useful place on the screen, so the dialog's own monitor
    // is taken instead.
    const bool onOwner = owner && ::IsWindowVisible(owner) && !::IsIconic(owner);
    const HMONITOR monitor = ::MonitorFromWindow(onOwner ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !::GetMonitorInfoA(monitor, &info)) return;

    // Stays the work area unless onOwner lets GetWindowRect overwrite it below.
    RECT reference = info.rcWork;
    RECT self;
    if ((onOwner && !::GetWindowRect(owner, &reference)) || !::GetWindowRect(m_hWnd, &self)) return;
    const ScreenPoint at = CenteredPosition(ToScreenRect(reference), ToScreenRect(info.rcWork),
                                            self.right - self.left, self.bottom - self.top);
    ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
