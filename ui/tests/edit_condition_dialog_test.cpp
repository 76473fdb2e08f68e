// The condition editor as a user meets it: run modally from template 105 of
// this program's own resources, worked from a second thread through its
// controls with window messages. Every wait is bounded; an editor that a test
// leaves open is cancelled.

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "ui/edit_condition_dlg.h"
#include "ui/tests/editor_messages.h"

namespace {

// Milliseconds, for any one wait: an emulated 32-bit system on a busy machine
// takes seconds to open a dialog.
constexpr DWORD kPatience = 60000;

// Window texts are compared byte for byte with these Shift-JIS strings, so the A functions must
// deliver text in that code page.
const char kEditorCaption[] = "\x8D\x80\x96\xDA\x90\xDD\x92\xE8";  // 項目設定
const char kErrorCaption[] = "\x83G\x83\x89\x81[";                 // エラー
const char kLess[] = "\x81\x83";                                   // ＜
const char kLessEqual[] = "\x81\x85";                              // ≦
const char kEqual[] = "\x81\x81";                                  // ＝

// The controls that belong to each type. ExpectGroups checks that a whole group is enabled or
// disabled together.
const int kTypeA[] = {IDC_CONDITION_LABEL_A, IDC_CONDITION_OP_A, IDC_CONDITION_AW, IDC_CONDITION_COLON_A,
                      IDC_CONDITION_AH};
const int kTypeB[] = {IDC_CONDITION_BW1,   IDC_CONDITION_COLON_B1, IDC_CONDITION_BH1,
                      IDC_CONDITION_OP_B1, IDC_CONDITION_LABEL_B,  IDC_CONDITION_OP_B2,
                      IDC_CONDITION_BW2,   IDC_CONDITION_COLON_B2, IDC_CONDITION_BH2};

// Tests the condition before the clock, so one that already holds succeeds without sleeping. The
// unsigned subtraction survives the wrap of GetTickCount: from 0xFFFFFFF0 to 0x10 is 32 ms.
template <class Predicate>
bool WaitUntil(Predicate done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > kPatience) return false;
        Sleep(10);
    }
    return true;
}

// The receiving window belongs to another thread, so this returns once that thread has handled the
// message. After a timeout the result is still 0, which callers read as an empty text or an
// unticked button.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kPatience, &result);
    return static_cast<LRESULT>(result);
}

// The size includes the terminating zero, so longer texts are cut at 511 bytes. If the message
// goes unanswered the buffer keeps its initial empty string.
std::string TextOf(HWND window) {
    char text[512] = "";
    Send(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Enumeration callbacks are named functions: a lambda has the wrong calling
// convention on 32-bit Windows.
BOOL CALLBACK AddVisibleDialog(HWND window, LPARAM list) {
    // #32770 is the system's class for dialog boxes. Message boxes have it too, so the editor and
    // its error box are both found this way and must be told apart by caption or owner.
    if (IsWindowVisible(window) && ClassOf(window) == "#32770")
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

BOOL CALLBACK AddWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    // TRUE keeps the enumeration going; FALSE would end it after the first window.
    return TRUE;
}

// The visible dialog boxes of a thread.
std::vector<HWND> DialogsOf(DWORD thread) {
    std::vector<HWND> found;
    EnumThreadWindows(thread, AddVisibleDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A null owner accepts a dialog whatever its owner. Passing the editor as owner ties an error box
// to that editor.
HWND FindDialog(DWORD thread, const char* caption, HWND owner) {
    for (HWND window : DialogsOf(thread))
        if (TextOf(window) == caption && (!owner || GetWindow(window, GW_OWNER) == owner)) return window;
    return nullptr;
}

// EnumChildWindows also descends into children of children, so the list is not limited to direct
// children.
std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(parent, AddWindow, reinterpret_cast<LPARAM>(&children));
    return children;
}

// What an error message box showed: its text, whether it had one button
// only and no icon.
struct ErrorBox {
    std::string text;
    bool plain = false;
};

// The editor's window as a user works it.
class Driver {
public:
    // Lives on the driver thread, while the dialog belongs to the given thread. It owns neither,
    // so the window may vanish between two calls.
    Driver(HWND dialog, DWORD thread) : _dialog(dialog), _thread(thread) {}

    HWND Dialog() const { return _dialog; }
    HWND Item(int id) const { return GetDlgItem(_dialog, id); }
    std::string Text(int id) const { return TextOf(Item(id)); }
    // Replaces the whole text of the control at once; no key strokes are simulated.
    void Type(int id, const char* text) const { Send(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }
    bool Checked(int id) const { return Send(Item(id), BM_GETCHECK) == BST_CHECKED; }
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)); }
    // A click that returns before anything it opens is closed.
    void Click(int id) const { Send(Item(id), BM_CLICK); }
    // A click that may open a message box: posted, so the driver stays free.
    void Press(int id) const { PostMessageA(Item(id), BM_CLICK, 0, 0); }

    // The text of the selected item of a drop-down list, "" for none.
    std::string Shown(int id) const {
        // CB_GETCURSEL answers -1 when nothing is selected, hence the signed LRESULT and the test
        // for at least 0.
        const LRESULT index = Send(Item(id), CB_GETCURSEL);
        // CB_GETLBTEXT takes no buffer size, so this must be large enough for the longest list
        // entry. The operators checked here are one two-byte character each.
        char text[64] = "";
        if (index >= 0) Send(Item(id), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
    int ItemCount(int id) const { return static_cast<int>(Send(Item(id), CB_GETCOUNT)); }
    // CB_SETCURSEL does not notify the parent with CBN_SELCHANGE, so the editor learns of the
    // choice only when it reads the list itself.
    void Pick(int id, int index) const { Send(Item(id), CB_SETCURSEL, static_cast<WPARAM>(index)); }

    // GetFocus would report the focus of the calling thread, which is the driver. GetGUIThreadInfo
    // can ask about the dialog's thread, and the result stays null if that fails.
    HWND Focus() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(_thread, &info);
        return info.hwndFocus;
    }

    // Waits for the error box owned by the editor, reads it and presses its OK.
    ErrorBox AnswerError() const {
        HWND box = nullptr;
        // The predicate stores the window it finds in box, which the rest of the method uses once
        // the wait succeeds.
        if (!WaitUntil([&] { return (box = FindDialog(_thread, kErrorCaption, _dialog)) != nullptr; })) {
            ADD_FAILURE() << "no error message";
            return {};
        }
        ErrorBox seen;
        int buttons = 0;
        bool icon = false;
        for (HWND child : ChildrenOf(box)) {
            // Hidden controls are skipped so that they count neither as a button nor as an icon.
            if (!IsWindowVisible(child)) continue;
            const std::string name = ClassOf(child);
            const LONG style = GetWindowLongA(child, GWL_STYLE);
            if (name == "Button") ++buttons;
            // An icon control counts only if it actually holds an image.
            if (name == "Static" && (style & SS_TYPEMASK) == SS_ICON && Send(child, STM_GETICON)) icon = true;
            if (name == "Static" && !TextOf(child).empty()) seen.text = TextOf(child);
        }
        // Besides one visible button and no icon, this asks for a control with the id IDOK, the
        // one pressed next.
        seen.plain = buttons == 1 && !icon && GetDlgItem(box, IDOK);
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        // Waiting until the box is gone keeps the next AnswerError from finding this same box
        // again.
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); })) << "the message box stayed open";
        return seen;
    }

    bool StillOpen() const {
        // The editor goes on running after its message box has closed. The pause gives it time to
        // close as well, if it wrongly would, before the window is checked.
        Sleep(100);
        return IsWindow(_dialog) && IsWindowVisible(_dialog);
    }

private:
    HWND _dialog;
    DWORD _thread;
};

// Runs the editor modally on this thread, owned by owner, while script works
// it from another thread. Whatever the script leaves open is closed.
INT_PTR RunEditor(CEditConditionDlg& editor, HWND owner, const std::function<void(Driver&)>& script) {
    // Taken here, before the driver starts, because inside the driver the same call would name the
    // wrong thread.
    const DWORD thread = GetCurrentThreadId();
    // Captures by reference are valid because join comes before this function returns, so its
    // locals and the caller's script outlive the driver.
    std::thread driver([&] {
        HWND dialog = nullptr;
        // No owner is required here; the caption and the thread identify the editor.
        if (!WaitUntil([&] { return (dialog = FindDialog(thread, kEditorCaption, nullptr)) != nullptr; })) {
            ADD_FAILURE() << "the editor did not open";
            return;
        }
        Driver d(dialog, thread);
        script(d);
        // A script normally ends by posting OK or Cancel, so the editor may still be closing when
        // the script returns.
        if (WaitUntil([&] { return !IsWindow(dialog); })) return;
        ADD_FAILURE() << "the editor stayed open";
        // A message box has its own modal loop inside the editor's, so such boxes are asked to
        // close before the editor is cancelled.
        for (HWND box : DialogsOf(thread))
            if (box != dialog) PostMessageA(box, WM_CLOSE, 0, 0);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    // The modal loop runs on this thread and serves the messages the driver sends. Without it,
    // each Send would wait out its time limit.
    const INT_PTR result = editor.DoModal(owner);
    // After the join, whatever the script wrote through references can be read without further
    // locking.
    driver.join();
    return result;
}

// A visible top-level window standing for the rule list dialog.
class Owner {
public:
    // Uses the system's Static class, so no window class has to be registered. CreateWindowEx
    // wants a width and height, hence the differences of the edges.
    explicit Owner(RECT at)
        : _window(CreateWindowExA(0, "Static", "owner", WS_POPUP | WS_VISIBLE, at.left, at.top, at.right - at.left,
                                  at.bottom - at.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)) {}
    Owner() : Owner(RECT{40, 40, 440, 340}) {}
    // A window can be destroyed only by the thread that created it, so an Owner must live and die
    // on the test's thread.
    ~Owner() { DestroyWindow(_window); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    // Lets an Owner be passed directly where RunEditor or DoModal takes a window handle.
    operator HWND() const { return _window; }

private:
    HWND _window;
};

// With both flags false it checks the state in which neither type is chosen.
void ExpectGroups(const Driver& d, bool a, bool b) {
    for (int id : kTypeA) EXPECT_EQ(d.Enabled(id), a) << id;
    for (int id : kTypeB) EXPECT_EQ(d.Enabled(id), b) << id;
}

TEST(EditConditionDialog, NewRuleOpensWithItsDefaultsAndCancels) {
    Owner owner;
    // The braces matter: with parentheses around Condition() this line would declare a function
    // instead of an object.
    CEditConditionDlg editor{Condition()};
    const INT_PTR result = RunEditor(editor, owner, [](Driver& d) {
        EXPECT_EQ(d.Focus(), d.Item(IDC_CONDITION_NAME));
        EXPECT_EQ(d.Text(IDC_CONDITION_NAME), "");
        EXPECT_EQ(d.Text(IDC_CONDITION_CATEGORY), "");
        EXPECT_TRUE(d.Checked(IDC_CONDITION_TYPE_A));
        EXPECT_FALSE(d.Checked(IDC_CONDITION_TYPE_B));
        EXPECT_EQ(d.ItemCount(IDC_CONDITION_OP_A), 5);
        EXPECT_EQ(d.ItemCount(IDC_CONDITION_OP_B1), 2);
        EXPECT_EQ(d.Shown(IDC_CONDITION_OP_A), kEqual);
        EXPECT_EQ(d.Shown(IDC_CONDITION_OP_B1), kLessEqual);
        EXPECT_EQ(d.Shown(IDC_CONDITION_OP_B2), kLessEqual);
        for (int id : {IDC_CONDITION_AW, IDC_CONDITION_BW1, IDC_CONDITION_BW2}) EXPECT_EQ(d.Text(id), "4");
        for (int id : {IDC_CONDITION_AH, IDC_CONDITION_BH1, IDC_CONDITION_BH2}) EXPECT_EQ(d.Text(id), "3");
        // The number is shown with six decimals, so 0.01 appears with trailing zeros.
        EXPECT_EQ(d.Text(IDC_CONDITION_HINT), "0.010000");
        ExpectGroups(d, true, false);
        // Posted as the last step, so the script can return while the editor closes. The modal
        // result is then the id of the button.
        d.Press(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST(EditConditionDialog, OkShowsTheFirstMessageThatAppliesUntilAllPass) {
    Owner owner;
    Condition rule;
    // The script touches no control for this flag, so the check after OK shows that the editor
    // carries it through unchanged.
    rule._bEnable = false;
    CEditConditionDlg editor(rule);
    const INT_PTR result = RunEditor(editor, owner, [](Driver& d) {
        // Two things are wrong at once, an empty name and a zero term. The name must be reported
        // first, and the zero stays in place to trigger the terms message two attempts later.
        d.Type(IDC_CONDITION_AW, "0");
        d.Press(IDOK);
        ErrorBox box = d.AnswerError();
        EXPECT_EQ(box.text, kMessageNameMissing);
        EXPECT_TRUE(box.plain);
        EXPECT_TRUE(d.StillOpen());

        d.Type(IDC_CONDITION_NAME, "a\\b");
        d.Press(IDOK);
        EXPECT_EQ(d.AnswerError().text, kMessageBackslash);

        // The second byte of both characters is 0x5C, the code of a backslash. A plain byte search
        // would reject this name, so getting the terms message instead shows that the check
        // respects two-byte characters.
        d.Type(IDC_CONDITION_NAME, "\x95\x5C\x83\x5C");  // 表ソ
        d.Press(IDOK);
        EXPECT_EQ(d.AnswerError().text, kMessageTerms);
        EXPECT_TRUE(d.StillOpen());

        d.Type(IDC_CONDITION_AW, "16");
        d.Type(IDC_CONDITION_AH, "9");
        // A backslash is refused in the name but accepted in the category.
        d.Type(IDC_CONDITION_CATEGORY, "c\\d");
        // The list index is also the stored code: entry 3 comes back as _cmbA equal to 3.
        d.Pick(IDC_CONDITION_OP_A, 3);
        d.Type(IDC_CONDITION_HINT, "1e-3");
        d.Press(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    const Condition& c = editor._condition;
    EXPECT_FALSE(c._bEnable);
    EXPECT_STREQ(c._attName, "\x95\x5C\x83\x5C");
    EXPECT_STREQ(c._catName, "c\\d");
    EXPECT_EQ(c._type, 0);
    EXPECT_EQ(c._aw, 16);
    EXPECT_EQ(c._ah, 9);
    EXPECT_EQ(c._cmbA, 3);
    EXPECT_EQ(c._hint, 0.001);
}

TEST(EditConditionDialog, UnreadableNumberBeepsAndTakesTheFocusBeforeTheMessage) {
    Owner owner;
    Condition rule;
    rule._attName = "a";
    CEditConditionDlg editor(rule);
    const INT_PTR result = RunEditor(editor, owner, [](Driver& d) {
        // Sent rather than posted, so the type B fields are enabled before the loop types into
        // one.
        d.Click(IDC_CONDITION_TYPE_B);
        // An empty field holds no number, and 2147483648 is one more than the largest 32-bit int.
        for (const char* unreadable : {"", "2147483648"}) {
            d.Type(IDC_CONDITION_BH2, unreadable);
            d.Press(IDOK);
            EXPECT_EQ(d.AnswerError().text, kMessageTerms) << unreadable;
            EXPECT_EQ(d.Focus(), d.Item(IDC_CONDITION_BH2)) << unreadable;
        }
        // This can be read as a number, but a negative term fails the check on terms.
        d.Type(IDC_CONDITION_BH2, "-3");
        d.Press(IDOK);
        EXPECT_EQ(d.AnswerError().text, kMessageTerms);
        // Leading white space is accepted, so this reads as 42 and OK closes the editor.
        d.Type(IDC_CONDITION_BH2, " 42");
        d.Press(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(editor._condition._type, 1);
    EXPECT_EQ(editor._condition._bh2, 42);
}

TEST(EditConditionDialog, TypeChangeStoresTheFieldsAndCancelDropsThem) {
    Owner owner;
    const Condition rule;
    CEditConditionDlg editor(rule);
    const INT_PTR result = RunEditor(editor, owner, [](Driver& d) {
        d.Type(IDC_CONDITION_NAME, "n");
        d.Type(IDC_CONDITION_AH, "9");
        // An empty number field must not stop a type change or open a message box, as the click
        // below is sent and would wait for that box.
        d.Type(IDC_CONDITION_BW1, "");
        d.Click(IDC_CONDITION_TYPE_B);
        EXPECT_TRUE(d.Checked(IDC_CONDITION_TYPE_B));
        EXPECT_FALSE(d.Checked(IDC_CONDITION_TYPE_A));
        ExpectGroups(d, false, true);
        d.Type(IDC_CONDITION_BW1, "16");
        // This click stores the 16 typed while type B was active, and the next click brings the
        // stored type back to 1.
        d.Click(IDC_CONDITION_TYPE_A);
        ExpectGroups(d, true, false);
        d.Click(IDC_CONDITION_TYPE_B);
        d.Press(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // What the type changes stored stays in the editor's copy only.
    EXPECT_STREQ(editor._condition._attName, "n");
    EXPECT_EQ(editor._condition._type, 1);
    EXPECT_EQ(editor._condition._ah, 9);
    EXPECT_EQ(editor._condition._bw1, 16);
    // The caller's rule is untouched, so a caller that wants the changes has to take them from
    // _condition after OK.
    EXPECT_STREQ(rule._attName, "");
    EXPECT_EQ(rule._type, 0);
}

TEST(EditConditionDialog, ExistingRuleShowsItsValues) {
    Owner owner;
    Condition rule;
    rule._attName = "\x89\xA1\x92\xB7";                      // 横長
    // The 0x5C in the middle stands alone as a real backslash, unlike the second bytes in the name
    // test above.
    rule._catName = "\x89\xE6\x91\x9C\x5C\x89\xA1\x92\xB7";  // 画像\横長
    rule._type = 1;
    rule._bw2 = 16;
    rule._bh2 = 9;
    // Code 0 is the first entry, the plain less-than sign, while the untouched _cmbB1 keeps its
    // default and shows less-or-equal.
    rule._cmbB2 = 0;
    // A negative term of the type that is not chosen. OK still succeeds and keeps the value, so
    // the terms check looks at the chosen type.
    rule._aw = -3;
    rule._hint = 0.05;
    CEditConditionDlg editor(rule);
    const INT_PTR result = RunEditor(editor, owner, [](Driver& d) {
        EXPECT_EQ(d.Text(IDC_CONDITION_NAME), "\x89\xA1\x92\xB7");
        EXPECT_EQ(d.Text(IDC_CONDITION_CATEGORY), "\x89\xE6\x91\x9C\x5C\x89\xA1\x92\xB7");
        EXPECT_TRUE(d.Checked(IDC_CONDITION_TYPE_B));
        EXPECT_EQ(d.Shown(IDC_CONDITION_OP_B1), kLessEqual);
        EXPECT_EQ(d.Shown(IDC_CONDITION_OP_B2), kLess);
        EXPECT_EQ(d.Text(IDC_CONDITION_AW), "-3");
        EXPECT_EQ(d.Text(IDC_CONDITION_BW2), "16");
        EXPECT_EQ(d.Text(IDC_CONDITION_HINT), "0.050000");
        ExpectGroups(d, false, true);
        d.Press(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    const Condition& c = editor._condition;
    EXPECT_STREQ(c._catName, rule._catName);
    EXPECT_EQ(c._aw, -3);
    EXPECT_EQ(c._cmbB2, 0);
    EXPECT_EQ(c._hint, 0.05);
}

TEST(EditConditionDialog, CodesOutsideTheListsShowNoChoice) {
    Owner owner;
    Condition rule;
    rule._attName = "a";
    // Neither button matches 7, so both groups open disabled. OK does not complain about terms in
    // this state.
    rule._type = 7;
    rule._cmbA = 7;
    rule._cmbB1 = -1;
    CEditConditionDlg editor(rule);
    const INT_PTR result = RunEditor(editor, owner, [](Driver& d) {
        EXPECT_FALSE(d.Checked(IDC_CONDITION_TYPE_A));
        EXPECT_FALSE(d.Checked(IDC_CONDITION_TYPE_B));
        EXPECT_EQ(d.Shown(IDC_CONDITION_OP_A), "");
        EXPECT_EQ(d.Shown(IDC_CONDITION_OP_B1), "");
        ExpectGroups(d, false, false);
        d.Press(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // The codes are read back from the controls, where no choice is -1, so the original 7 is not
    // preserved.
    EXPECT_EQ(editor._condition._type, -1);
    EXPECT_EQ(editor._condition._cmbA, -1);
    EXPECT_EQ(editor._condition._cmbB1, -1);
}

TEST(EditConditionDialog, OpensCentredOnItsOwnerInsideTheWorkArea) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The point 0,0 lies on the primary monitor, whose work area leaves out the taskbar.
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT area = monitor.rcWork;
    // An owner well inside the area, and one over its bottom right corner.
    const RECT owners[] = {{area.left + 11, area.top + 21, area.left + 612, area.top + 423},
                           {area.right - 100, area.bottom - 50, area.right + 100, area.bottom + 50}};
    for (const RECT& at : owners) {
        Owner owner(at);
        CEditConditionDlg editor{Condition()};
        // Filled on the driver thread and read below, after RunEditor has joined it.
        RECT placed{};
        RunEditor(editor, owner, [&](Driver& d) {
            GetWindowRect(d.Dialog(), &placed);
            d.Press(IDCANCEL);
        });
        const int width = placed.right - placed.left;
        const int height = placed.bottom - placed.top;
        // Midpoint and half size are rounded separately, which can differ by a pixel from halving
        // the difference. With edges 21 and 423 and a height of 201 this gives 222 - 100 = 122,
        // not 243 / 2 = 121.
        int x = (at.left + at.right) / 2 - width / 2;
        int y = (at.top + at.bottom) / 2 - height / 2;
        // The second owner is centred on the bottom right corner, so the dialog would stick out
        // there and has to be moved back until its edges touch the area's.
        if (x + width > area.right) x = area.right - width;
        if (y + height > area.bottom) y = area.bottom - height;
        EXPECT_EQ(placed.left, x) << at.left;
        EXPECT_EQ(placed.top, y) << at.top;
    }
}

// A dialog whose initialisation runs out of memory.
class FailingDialog : public CDialogImpl<FailingDialog> {
public:
    // Uses the editor's own template, which is known to load, so the failure comes from the
    // handler and not from a missing resource.
    enum { IDD = IDD_EDIT_CONDITION };

protected:
    BOOL ProcessWindowMessage(HWND, UINT message, WPARAM, LPARAM, LRESULT&) override {
        // Thrown while the system is still creating the dialog, inside a window procedure called
        // back from DoModal.
        if (message == WM_INITDIALOG) throw std::bad_alloc();
        // FALSE marks the message as not handled, leaving it to the default processing.
        return FALSE;
    }
};

TEST(DialogKit, InitialisationThatThrowsEndsTheRunAsNotCreated) {
    Owner owner;
    FailingDialog dialog;
    // The exception must not reach the caller. It sees -1 instead, the value the system's own
    // modal dialog functions return when a dialog cannot be created.
    EXPECT_EQ(dialog.DoModal(owner), -1);
}

}  // namespace
