// The rule list dialog worked as a user would. This program plays the host: it
// loads a rule file through the module, opens the dialog over a window of its
// own or over none, and saves the list afterwards. While the dialog runs on the
// main thread, a second thread clicks, types and reads the controls back.
// Clicks that start a modal loop are posted, and every wait is bounded.

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plugin/picture_info.h"
#include "plugin/tests/module.h"

namespace {

// Texts of the dialogs, code page 932.
const char kListCaption[] = "\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93\x90\xdd\x92\xe8\x81\x69quenlow.dll\x81\x6a";  // プラグイン設定（quenlow.dll）
const char kEditorCaption[] = "\x8d\x80\x96\xda\x90\xdd\x92\xe8";  // 項目設定
const char kConfirmCaption[] = "\x8a\x6d\x94\x46";                // 確認
// 選択した条件を削除しますか？
const char kConfirmText[] =
    "\x91\x49\x91\xf0\x82\xb5\x82\xbd\x8f\xf0\x8c\x8f\x82\xf0\x8d\xed\x8f\x9c\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
const char kNameTitle[] = "\x91\xae\x90\xab\x96\xbc\x8f\xcc";  // 属性名称
const char kCategoryTitle[] = "\x83\x4a\x83\x65\x83\x53\x83\x8a";  // カテゴリ
const char kConditionTitle[] = "\x8f\xf0\x8c\x8f";  // 条件
// 横幅：高さ ＝ 4：3、[※比較誤差：0.010000]
const char kDefaultDescription[] = "\x89\xa1\x95\x9d\x81\x46\x8d\x82\x82\xb3 \x81\x81 4\x81\x46" "3\x81\x41[\x81\xa6\x94\xe4\x8a\x72\x8c\xeb\x8d\xb7\x81\x46" "0.010000]";
// 横幅：高さ ≧ 16：9、[※比較誤差：0.010000]
const char kWideDescription[] = "\x89\xa1\x95\x9d\x81\x46\x8d\x82\x82\xb3 \x81\x86 16\x81\x46" "9\x81\x41[\x81\xa6\x94\xe4\x8a\x72\x8c\xeb\x8d\xb7\x81\x46" "0.010000]";

enum ControlId : int {
    kNew = 1030,
    kEdit = 1031,
    kDelete = 1032,
    kList = 1033,
    kClose = 1034,
    kEditorName = 1028,
    kEditorCategory = 1035,
    kEditorOperatorA = 1009,
    kEditorWidthA = 1012,
    kEditorHeightA = 1015,
};

using Clock = std::chrono::steady_clock;

// Polls until done() holds; false when it did not within a minute, which an
// emulated 32-bit system on a busy machine needs to open a dialog.
bool WaitUntil(const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (Clock::now() > end) return false;
        Sleep(20);
    }
    return true;
}

// A message sent to a window of the dialog's thread, given up on after a while.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 2000, &result);
    return static_cast<LRESULT>(result);
}

std::string TextOf(HWND window) {
    char buffer[512] = {};
    Send(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

struct WindowSearch {
    const char* caption;
    HWND found;
};

// A named function, not a lambda: the system calls it with the stdcall
// convention on 32-bit Windows.
BOOL CALLBACK MatchCaption(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    if (!IsWindowVisible(window) || TextOf(window) != search->caption) return TRUE;
    search->found = window;
    return FALSE;
}

// The visible top-level window of the thread with this caption, or null.
HWND FindThreadWindow(DWORD thread, const char* caption) {
    WindowSearch search{caption, nullptr};
    EnumThreadWindows(thread, MatchCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForWindow(DWORD thread, const char* caption) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindThreadWindow(thread, caption)) != nullptr; });
    return found;
}

bool WaitGone(HWND window) {
    return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); });
}

HWND FocusOf(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(thread, &info);
    return info.hwndFocus;
}

void PressButton(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Ctrl+Space from the keyboard, to the window that has the focus.
void TypeCtrlSpace() {
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_CONTROL, VK_SPACE, VK_SPACE, VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    SendInput(4, keys, sizeof(INPUT));
}

void PressKey(HWND window, WPARAM key) {
    PostMessageA(window, WM_KEYDOWN, key, 1);
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

// The rows of the list as the user sees them.
struct ListView {
    HWND list;

    // Title and width in pixels of every column.
    std::vector<std::pair<std::string, int>> Columns() const {
        std::vector<std::pair<std::string, int>> columns;
        for (int index = 0;; ++index) {
            char title[64] = {};
            LVCOLUMNA column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            column.pszText = title;
            column.cchTextMax = sizeof title;
            if (!Send(list, LVM_GETCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)))
                return columns;
            EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT) << index;
            columns.emplace_back(title, column.cx);
        }
    }
    int Count() const { return static_cast<int>(Send(list, LVM_GETITEMCOUNT)); }
    std::string Cell(int row, int column) const {
        char buffer[512] = {};
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        Send(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> cells;
        for (int row = 0; row < Count(); ++row) cells.push_back(Cell(row, column));
        return cells;
    }
    UINT State(int row, UINT mask) const {
        return static_cast<UINT>(Send(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), mask));
    }
    // Per row: true when its box is ticked (state image 2), false when unticked (1).
    std::vector<bool> Ticks() const {
        std::vector<bool> ticks;
        for (int row = 0; row < Count(); ++row) {
            const UINT image = State(row, LVIS_STATEIMAGEMASK) >> 12;
            EXPECT_TRUE(image == 1 || image == 2) << "row " << row << " state image " << image;
            ticks.push_back(image == 2);
        }
        return ticks;
    }
    std::vector<int> Selected() const {
        std::vector<int> rows;
        for (int row = 0; row < Count(); ++row)
            if (State(row, LVIS_SELECTED)) rows.push_back(row);
        return rows;
    }

    // A point of the row, in client coordinates, that hits the part (LVHT_*).
    POINT PointOn(int row, UINT part) const {
        RECT bounds{};
        bounds.left = LVIR_BOUNDS;
        Send(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
        for (LONG x = bounds.left; x < bounds.right; ++x) {
            LVHITTESTINFO info{};
            info.pt = {x + (part == LVHT_ONITEMLABEL ? 30 : 0), (bounds.top + bounds.bottom) / 2};
            if (Send(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)) == row && (info.flags & part))
                return info.pt;
        }
        ADD_FAILURE() << "no point of part " << part << " on row " << row;
        return {0, 0};
    }
    void Click(POINT at, bool ctrl, UINT down = WM_LBUTTONDOWN) const {
        const WPARAM keys = ctrl ? MK_CONTROL : 0;
        PostMessageA(list, down, keys | MK_LBUTTON, MAKELPARAM(at.x, at.y));
        PostMessageA(list, WM_LBUTTONUP, keys, MAKELPARAM(at.x, at.y));
    }
    // Clicks a row's text: selects it, or with Ctrl adds it to the selection.
    void ClickRow(int row, bool ctrl) const { Click(PointOn(row, LVHT_ONITEMLABEL), ctrl); }
    void ClickBox(int row, bool ctrl, UINT down = WM_LBUTTONDOWN) const {
        Click(PointOn(row, LVHT_ONITEMSTATEICON), ctrl, down);
    }
    bool WaitForTicks(const std::vector<bool>& ticks) const {
        return WaitUntil([&] { return Ticks() == ticks; });
    }
};

std::vector<std::string> Names(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

// A window of the host, shown at a place of the screen.
class HostWindow {
public:
    explicit HostWindow(RECT at) {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "QuenlowHost";
        RegisterClassA(&windowClass);
        _window = CreateWindowExA(0, "QuenlowHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, at.left, at.top,
                                  at.right - at.left, at.bottom - at.top, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        _child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, _window, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    }
    ~HostWindow() { DestroyWindow(_window); }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND Window() const { return _window; }
    HWND Child() const { return _child; }

private:
    HWND _window;
    HWND _child;
};

RECT WorkArea() {
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// Where the dialog belongs: centred on the reference, kept inside the work
// area with its left and top edges winning.
POINT CentredOn(const RECT& reference, const RECT& dialog) {
    const RECT area = WorkArea();
    const LONG width = dialog.right - dialog.left;
    const LONG height = dialog.bottom - dialog.top;
    POINT at{(reference.left + reference.right) / 2 - width / 2, (reference.top + reference.bottom) / 2 - height / 2};
    if (at.x + width > area.right) at.x = area.right - width;
    if (at.x < area.left) at.x = area.left;
    if (at.y + height > area.bottom) at.y = area.bottom - height;
    if (at.y < area.top) at.y = area.top;
    return at;
}

// One rule of a rule file: type A 4:3 "＝" with tolerance 0.01, as a new rule has it.
struct FileRule {
    const char* name;
    bool enabled;
};

std::string RuleFileText(std::initializer_list<FileRule> rules) {
    std::string text = "[Conditions]\r\nnum=" + std::to_string(rules.size()) + "\r\n";
    int index = 0;
    for (const FileRule& rule : rules) {
        text += "[Condition" + std::to_string(index++) + "]\r\n_bEnable=" + (rule.enabled ? "1" : "0") +
                "\r\n_attName=" + rule.name + "\r\n_catName=Shape\r\n_type=0\r\n_aw=4\r\n_ah=3\r\n_bw1=4\r\n"
                "_bh1=3\r\n_bw2=4\r\n_bh2=3\r\n_cmbA=2\r\n_cmbB1=1\r\n_cmbB2=1\r\n_hint=0.01\r\n";
    }
    return text;
}

// A saved rule as the file tells it: name and _bEnable.
using SavedRule = std::pair<std::string, int>;

class RuleListDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_module.Loaded());
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        _path = std::string(folder) + "quenlow_rule_list_" + std::to_string(GetCurrentProcessId()) + ".ini";
    }
    void TearDown() override {
        if (_list) _module.Entry<decltype(&acReleaseConfig)>("acReleaseConfig")(_list);
        DeleteFileA(_path.c_str());
    }

    void Load(std::initializer_list<FileRule> rules) {
        std::ofstream(_path, std::ios::binary) << RuleFileText(rules);
        _list = _module.Entry<decltype(&acLoadConfig)>("acLoadConfig")(_path.c_str());
        ASSERT_NE(_list, nullptr);
    }

    // Saves the host's list into a new file and reads the rules back.
    std::vector<SavedRule> Saved() const {
        DeleteFileA(_path.c_str());
        _module.Entry<decltype(&acSaveConfig)>("acSaveConfig")(_list, _path.c_str());
        std::vector<SavedRule> rules;
        const UINT count = GetPrivateProfileIntA("Conditions", "num", 0, _path.c_str());
        for (UINT i = 0; i < count; ++i) {
            const std::string section = "Condition" + std::to_string(i);
            char name[512] = {};
            GetPrivateProfileStringA(section.c_str(), "_attName", "", name, sizeof name, _path.c_str());
            rules.emplace_back(name, GetPrivateProfileIntA(section.c_str(), "_bEnable", -1, _path.c_str()));
        }
        return rules;
    }

    // Opens the dialog on this thread, as the host does, while user works it
    // from another thread. Whatever the user leaves open is closed afterwards,
    // so that the host's call returns.
    void RunDialog(HWND owner, const std::function<void(HWND dialog, DWORD thread)>& user) {
        const DWORD thread = GetCurrentThreadId();
        std::thread driver([&] {
            const HWND dialog = WaitForWindow(thread, kListCaption);
            if (!dialog) {
                ADD_FAILURE() << "the rule list dialog did not open";
                return;
            }
            user(dialog, thread);
            if (!WaitGone(dialog)) {
                ADD_FAILURE() << "the rule list dialog is still open";
                CloseAll(thread, dialog);
            }
        });
        _module.Entry<decltype(&acConfigDlg)>("acConfigDlg")(_list, owner);
        driver.join();
    }

    // Names of the attributes the host's list gives an image, through the entries.
    std::vector<std::string> Attributes(int width, int height) const {
        PictureInfo picture{};
        picture.state = kPictureSizeValid;
        picture.width = width;
        picture.height = height;
        AttributeResult* result = _module.Entry<decltype(&acGetAC)>("acGetAC")(&picture, _list);
        std::vector<std::string> names;
        if (!result) return names;
        const auto attName = _module.Entry<decltype(&acGetAttName)>("acGetAttName");
        for (int i = 0; i < _module.Entry<decltype(&acGetAttNum)>("acGetAttNum")(result); ++i)
            names.emplace_back(attName(result, i));
        _module.Entry<decltype(&acReleaseAC)>("acReleaseAC")(result);
        return names;
    }

    Module _module;
    std::string _path;
    ConditionList* _list = nullptr;

private:
    static void CloseAll(DWORD thread, HWND dialog) {
        for (const char* caption : {kConfirmCaption, kEditorCaption})
            if (HWND window = FindThreadWindow(thread, caption)) {
                PostMessageA(window, WM_COMMAND, IDNO, 0);
                PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
            }
        PostMessageA(dialog, WM_COMMAND, kClose, 0);
        WaitGone(dialog);
    }
};

// Fills the editor's name and category and ends it with OK or Cancel.
void FillEditor(HWND editor, const char* name, const char* category, int button) {
    Send(GetDlgItem(editor, kEditorName), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
    Send(GetDlgItem(editor, kEditorCategory), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(category));
    PressButton(editor, button);
    EXPECT_TRUE(WaitGone(editor));
}

TEST_F(RuleListDialog, EmptyListGrowsByNewRulesTickedAtTheEnd) {
    Load({});
    RunDialog(nullptr, [&](HWND dialog, DWORD thread) {
        const ListView list{GetDlgItem(dialog, kList)};
        // Opened without an owner: centred in the work area.
        RECT placed{};
        GetWindowRect(dialog, &placed);
        const POINT expected = CentredOn(WorkArea(), placed);
        EXPECT_EQ(placed.left, expected.x);
        EXPECT_EQ(placed.top, expected.y);
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);

        EXPECT_EQ(list.Columns(), (std::vector<std::pair<std::string, int>>{
                                      {kNameTitle, 100}, {kCategoryTitle, 100}, {kConditionTitle, 300}}));
        EXPECT_EQ(list.Count(), 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kEdit)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kDelete)));
        EXPECT_EQ(FocusOf(thread), GetDlgItem(dialog, kClose));

        // Cancel in the editor adds nothing.
        PressButton(dialog, kNew);
        HWND editor = WaitForWindow(thread, kEditorCaption);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(GetWindow(editor, GW_OWNER), dialog);
        FillEditor(editor, "Ignored", "None", IDCANCEL);
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(thread) == list.list; }));
        EXPECT_EQ(list.Count(), 0);

        for (const char* name : {"Wide", "Tall"}) {
            PressButton(dialog, kNew);
            editor = WaitForWindow(thread, kEditorCaption);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(TextOf(GetDlgItem(editor, kEditorName)), "");
            FillEditor(editor, name, "Shape", IDOK);
        }
        ASSERT_TRUE(WaitUntil([&] { return list.Count() == 2; }));
        EXPECT_EQ(list.Column(0), Names({"Wide", "Tall"}));
        EXPECT_EQ(list.Column(1), Names({"Shape", "Shape"}));
        EXPECT_EQ(list.Column(2), Names({kDefaultDescription, kDefaultDescription}));
        EXPECT_EQ(list.Ticks(), (std::vector<bool>{true, true}));
        EXPECT_TRUE(list.Selected().empty());
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kEdit)));
        PressButton(dialog, kClose);
    });
    EXPECT_EQ(Saved(), (std::vector<SavedRule>{{"Wide", 1}, {"Tall", 1}}));
}

TEST_F(RuleListDialog, EditAndDeleteActOnTheFirstSelectedRow) {
    Load({{"r0", true}, {"r1", false}, {"r2", true}, {"r3", true}, {"r4", false}});
    const HostWindow host({100, 80, 900, 700});
    RunDialog(host.Window(), [&](HWND dialog, DWORD thread) {
        const ListView list{GetDlgItem(dialog, kList)};
        EXPECT_EQ(list.Column(0), Names({"r0", "r1", "r2", "r3", "r4"}));
        EXPECT_EQ(list.Column(2)[1], kDefaultDescription);
        EXPECT_EQ(list.Ticks(), (std::vector<bool>{true, false, true, true, false}));

        list.ClickRow(1, false);
        list.ClickRow(3, true);
        ASSERT_TRUE(WaitUntil([&] { return list.Selected() == std::vector<int>{1, 3}; }));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kEdit)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kDelete)));

        // Edit opens rule 1 and changes it in place, box and all kept.
        PressButton(dialog, kEdit);
        HWND editor = WaitForWindow(thread, kEditorCaption);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(TextOf(GetDlgItem(editor, kEditorName)), "r1");
        FillEditor(editor, "r1 edited", "Other", IDOK);
        ASSERT_TRUE(WaitUntil([&] { return list.Cell(1, 0) == "r1 edited"; }));
        EXPECT_EQ(list.Cell(1, 1), "Other");
        EXPECT_EQ(list.Ticks(), (std::vector<bool>{true, false, true, true, false}));

        // No leaves everything as it was; the focus goes to the list.
        PressButton(dialog, kDelete);
        HWND question = WaitForWindow(thread, kConfirmCaption);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(GetWindow(question, GW_OWNER), dialog);
        EXPECT_EQ(TextOf(GetDlgItem(question, 0xFFFF)), kConfirmText);
        // Yes is the default button: it has the focus and the default frame.
        EXPECT_EQ(FocusOf(thread), GetDlgItem(question, IDYES));
        EXPECT_EQ(GetWindowLongA(GetDlgItem(question, IDYES), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        EXPECT_EQ(GetDlgItem(question, IDCANCEL), nullptr);
        PressButton(question, IDNO);
        ASSERT_TRUE(WaitGone(question));
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(thread) == list.list; }));
        EXPECT_EQ(list.Column(0), Names({"r0", "r1 edited", "r2", "r3", "r4"}));

        // Yes removes rule 1 only; the row that was row 3 is now the selection.
        PressButton(dialog, kDelete);
        question = WaitForWindow(thread, kConfirmCaption);
        ASSERT_NE(question, nullptr);
        PressButton(question, IDYES);
        ASSERT_TRUE(WaitUntil([&] { return list.Count() == 4; }));
        EXPECT_EQ(list.Column(0), Names({"r0", "r2", "r3", "r4"}));
        EXPECT_EQ(list.Ticks(), (std::vector<bool>{true, true, true, false}));
        EXPECT_EQ(list.Selected(), std::vector<int>{2});
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kEdit)));

        // Edit now opens rule 2; Cancel changes nothing, OK changes it in place.
        PressButton(dialog, kEdit);
        editor = WaitForWindow(thread, kEditorCaption);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(TextOf(GetDlgItem(editor, kEditorName)), "r3");
        FillEditor(editor, "ignored", "ignored", IDCANCEL);
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(thread) == list.list; }));
        EXPECT_EQ(list.Column(0), Names({"r0", "r2", "r3", "r4"}));
        PressButton(dialog, kEdit);
        editor = WaitForWindow(thread, kEditorCaption);
        ASSERT_NE(editor, nullptr);
        Send(GetDlgItem(editor, kEditorOperatorA), CB_SETCURSEL, 3);
        Send(GetDlgItem(editor, kEditorWidthA), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("16"));
        Send(GetDlgItem(editor, kEditorHeightA), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("9"));
        FillEditor(editor, "r3 edited", "Wide", IDOK);
        ASSERT_TRUE(WaitUntil([&] { return list.Cell(2, 0) == "r3 edited"; }));
        EXPECT_EQ(list.Cell(2, 1), "Wide");
        EXPECT_EQ(list.Cell(2, 2), kWideDescription);

        // Deleting the only selected row leaves no selection.
        list.ClickRow(0, false);
        ASSERT_TRUE(WaitUntil([&] { return list.Selected() == std::vector<int>{0}; }));
        PressButton(dialog, kDelete);
        question = WaitForWindow(thread, kConfirmCaption);
        ASSERT_NE(question, nullptr);
        PressButton(question, IDYES);
        ASSERT_TRUE(WaitUntil([&] { return list.Count() == 3; }));
        EXPECT_TRUE(list.Selected().empty());
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kEdit)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kDelete)));

        // A click on a column title does not sort.
        const HWND header = reinterpret_cast<HWND>(Send(list.list, LVM_GETHEADER));
        RECT title{};
        Send(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&title));
        PostMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(title.left + 20, title.top + 5));
        PostMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(title.left + 20, title.top + 5));
        PressButton(dialog, kClose);
        ASSERT_TRUE(WaitGone(dialog));
    });
    EXPECT_EQ(Saved(), (std::vector<SavedRule>{{"r2", 1}, {"r3 edited", 1}, {"r4", 0}}));
}

TEST_F(RuleListDialog, BoxesOfSelectedRowsChangeAlikeAndCountAtClosing) {
    Load({{"r0", true}, {"r1", false}, {"r2", true}, {"r3", true}});
    const HostWindow host({200, 150, 1000, 750});
    RunDialog(host.Window(), [&](HWND dialog, DWORD thread) {
        const ListView list{GetDlgItem(dialog, kList)};
        // A box of a row that is not selected: only that box.
        list.ClickBox(0, false);
        ASSERT_TRUE(list.WaitForTicks({false, false, true, true}));
        EXPECT_TRUE(list.Selected().empty());
        EXPECT_EQ(Saved(), (std::vector<SavedRule>{{"r0", 1}, {"r1", 0}, {"r2", 1}, {"r3", 1}}))
            << "a box counts only at closing";

        list.ClickRow(1, false);
        list.ClickRow(2, true);
        ASSERT_TRUE(WaitUntil([&] { return list.Selected() == std::vector<int>{1, 2}; }));
        // Rows 1 and 2 selected: a click on one box sets both alike.
        list.ClickBox(1, false);
        ASSERT_TRUE(list.WaitForTicks({false, true, true, true}));
        list.ClickBox(2, false);
        ASSERT_TRUE(list.WaitForTicks({false, false, false, true}));
        // With Ctrl held only the clicked box changes.
        list.ClickBox(2, true);
        ASSERT_TRUE(list.WaitForTicks({false, false, true, true}));
        // A double click on a box acts as a click.
        list.ClickBox(1, false, WM_LBUTTONDBLCLK);
        ASSERT_TRUE(list.WaitForTicks({false, true, true, true}));
        // The space key works on the focused row (2, clicked last) and the selection.
        PressKey(list.list, VK_SPACE);
        ASSERT_TRUE(list.WaitForTicks({false, false, false, true}));
        EXPECT_EQ(list.Selected(), (std::vector<int>{1, 2}));
        // Typed on the keyboard with Ctrl held: only the focused row's box.
        EXPECT_EQ(FocusOf(thread), list.list);
        TypeCtrlSpace();
        ASSERT_TRUE(list.WaitForTicks({false, false, true, true}));

        // Escape closes as the close button does.
        PressKey(list.list, VK_ESCAPE);
    });
    EXPECT_EQ(Saved(), (std::vector<SavedRule>{{"r0", 0}, {"r1", 0}, {"r2", 1}, {"r3", 1}}));
}

// Whatever the dialog changes, the next evaluation sees: a new rule, an edited
// one, a deleted one and boxes turned over.
TEST_F(RuleListDialog, EvaluationFollowsEveryChange) {
    Load({{"r0", true}, {"r1", true}, {"r2", true}, {"r3", false}});
    EXPECT_EQ(Attributes(1440, 1080), Names({"r0", "r1", "r2"}));
    EXPECT_TRUE(Attributes(1920, 1080).empty());
    RunDialog(nullptr, [&](HWND dialog, DWORD thread) {
        const ListView list{GetDlgItem(dialog, kList)};
        // r1 becomes "16:9 or wider".
        list.ClickRow(1, false);
        ASSERT_TRUE(WaitUntil([&] { return list.Selected() == std::vector<int>{1}; }));
        PressButton(dialog, kEdit);
        HWND editor = WaitForWindow(thread, kEditorCaption);
        ASSERT_NE(editor, nullptr);
        Send(GetDlgItem(editor, kEditorOperatorA), CB_SETCURSEL, 3);
        Send(GetDlgItem(editor, kEditorWidthA), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("16"));
        Send(GetDlgItem(editor, kEditorHeightA), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("9"));
        FillEditor(editor, "r1 wide", "Wide", IDOK);
        ASSERT_TRUE(WaitUntil([&] { return list.Cell(1, 0) == "r1 wide"; }));

        // r2 goes.
        list.ClickRow(2, false);
        ASSERT_TRUE(WaitUntil([&] { return list.Selected() == std::vector<int>{2}; }));
        PressButton(dialog, kDelete);
        const HWND question = WaitForWindow(thread, kConfirmCaption);
        ASSERT_NE(question, nullptr);
        PressButton(question, IDYES);
        ASSERT_TRUE(WaitUntil([&] { return list.Count() == 3; }));

        // A new 4:3 rule, and the boxes of r0 and r3 turned over.
        PressButton(dialog, kNew);
        editor = WaitForWindow(thread, kEditorCaption);
        ASSERT_NE(editor, nullptr);
        FillEditor(editor, "new", "Shape", IDOK);
        ASSERT_TRUE(WaitUntil([&] { return list.Count() == 4; }));
        list.ClickBox(0, false);
        list.ClickBox(2, false);
        ASSERT_TRUE(list.WaitForTicks({false, true, true, true}));
        PressButton(dialog, kClose);
    });
    EXPECT_EQ(Attributes(1440, 1080), Names({"r3", "new"}));
    EXPECT_EQ(Attributes(1920, 1080), Names({"r1 wide"}));
}

// The dialog centres on the host's window, on the top-level window of a child
// it is handed, and stays inside the work area when that window is near an edge.
TEST_F(RuleListDialog, CentresOnItsOwner) {
    Load({{"r0", true}});
    struct Case {
        RECT host;
        bool child;
    };
    const Case cases[] = {
        {{100, 100, 700, 500}, false},
        {{300, 200, 1100, 800}, true},
        {{-200, -150, 200, 150}, false},
    };
    for (const Case& c : cases) {
        const HostWindow host(c.host);
        RECT reference{};
        GetWindowRect(host.Window(), &reference);
        RunDialog(c.child ? host.Child() : host.Window(), [&](HWND dialog, DWORD) {
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), host.Window());
            EXPECT_FALSE(IsWindowEnabled(host.Window()));
            RECT placed{};
            GetWindowRect(dialog, &placed);
            const POINT expected = CentredOn(reference, placed);
            EXPECT_EQ(placed.left, expected.x) << c.host.left;
            EXPECT_EQ(placed.top, expected.y) << c.host.top;
            PressButton(dialog, kClose);
        });
        EXPECT_TRUE(IsWindowEnabled(host.Window()));
    }
}

}  // namespace
