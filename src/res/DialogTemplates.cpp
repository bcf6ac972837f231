#include "res/DialogTemplates.h"

#include "framework/WinTypes.h"
#include "res/resource.h"

#include <string>
#include <utility>

namespace vantrel {

namespace {

ControlTemplate Ctl(int id, ControlKind kind, std::string text, DlgRect rect, unsigned style = kStyleNone,
                    std::vector<std::string> items = {})
{
    return ControlTemplate{id, kind, std::move(text), rect, style, std::move(items)};
}

ControlTemplate Label(std::string text, DlgRect rect, unsigned style = kStyleNone)
{
    return Ctl(IDC_STATIC, ControlKind::Static, std::move(text), rect, style);
}

ControlTemplate Group(std::string text, DlgRect rect)
{
    return Ctl(IDC_STATIC, ControlKind::GroupBox, std::move(text), rect);
}

// A dialog in the station's dialog font, the classic Chinese system font.
DialogTemplate Dialog(int id, std::string caption, int width, int height, int fontPoints)
{
    DialogTemplate t;
    t.id = id;
    t.caption = std::move(caption);
    t.width = width;
    t.height = height;
    t.fontName = "宋体";
    t.fontPoints = fontPoints;
    return t;
}

void AddChannelColumns(std::vector<ControlTemplate>& c)
{
    for (int i = 0; i < kChannelCount; ++i) {
        const int x = 148 + 17 * i;
        c.push_back(Ctl(IDC_CNO_FIRST + i, ControlKind::ColorStatic, "", {x, 42, 17, 14}, kCentre));
        c.push_back(Ctl(IDC_SIGNAL_FIRST + i, ControlKind::ProgressV, "", {x, 56, 17, 100}, kSmooth));
        c.push_back(Ctl(IDC_SV_FIRST + i, ControlKind::ColorStatic, "", {x, 157, 17, 14}, kCentre));
        c.push_back(Ctl(IDC_CH_FIRST + i, ControlKind::ColorStatic, std::to_string(i + 1), {x, 172, 17, 11}, kCentre));
    }
}

DialogTemplate BuildMain()
{
    DialogTemplate t = Dialog(IDD_VANTREL_DIALOG, "Tarvix Vantrel V3.00", 523, 391, 10);
    t.minimizeBox = true;
    t.toolBarId = IDR_TOOLBAR;
    t.toolBar = {{ID_TOOLBAR_SETUP, "Setup"}, {0, ""}, {ID_TOOLBAR_RUN, "Run"}, {ID_TOOLBAR_STOP, "Stop"}};

    auto& c = t.controls;
    c.push_back(Group("Basic Information", {4, 29, 126, 157}));
    c.push_back(Label("UTC Time:", {8, 49, 40, 8}));
    c.push_back(Ctl(IDC_UTCTIME, ControlKind::Edit, "", {53, 47, 72, 12}));
    c.push_back(Label("BJ Time:", {8, 11, 36, 8}, kHidden));
    c.push_back(Ctl(IDC_BJTIME, ControlKind::Edit, "", {53, 9, 72, 12}, kHidden));
    c.push_back(Label("Latitude:", {8, 72, 40, 8}));
    c.push_back(Ctl(IDC_LATITUDE, ControlKind::Edit, "", {53, 70, 72, 12}));
    c.push_back(Label("Longitude:", {8, 95, 40, 8}));
    c.push_back(Ctl(IDC_LONGITUDE, ControlKind::Edit, "", {53, 93, 72, 12}));
    c.push_back(Label("Altitude:", {8, 118, 40, 8}));
    c.push_back(Ctl(IDC_ALTITUDE, ControlKind::Edit, "", {53, 116, 72, 12}));
    c.push_back(Label("Speed:", {8, 141, 40, 8}));
    c.push_back(Ctl(IDC_SPEED, ControlKind::Edit, "", {53, 139, 72, 12}));
    c.push_back(Label("TTFF:", {8, 164, 40, 8}));
    c.push_back(Ctl(IDC_TTFF, ControlKind::Edit, "", {53, 162, 72, 12}));

    c.push_back(Group("", {129, 3, 224, 183}));
    c.push_back(Ctl(IDC_FIXSTATE, ControlKind::ColorStatic, "FixState", {131, 8, 48, 17}, kCentre));
    c.push_back(Ctl(IDC_AVGPOWER_TEXT, ControlKind::Static, "AVG Power", {227, 8, 125, 17}, kCentre));
    c.push_back(Ctl(IDC_AVGPOWER_BAR, ControlKind::ProgressH, "", {131, 25, 221, 16}, kSmooth));
    c.push_back(Group("", {129, 38, 224, 19}));
    c.push_back(Group("", {129, 153, 224, 19}));
    c.push_back(Label("CNo", {131, 45, 17, 8}, kCentre));
    c.push_back(Label("SV", {131, 160, 17, 8}, kCentre));
    c.push_back(Label("CH", {131, 175, 17, 8}, kCentre));
    AddChannelColumns(c);

    c.push_back(Group("", {352, 3, 166, 183}));
    c.push_back(Ctl(IDC_SKYVIEW, ControlKind::SkyView, "", {352, 6, 166, 179}, kCentre | kBorder));

    c.push_back(Group("", {4, 187, 324, 158}));
    // One unit narrower than its frame: the status pane begins at 327, and
    // at 324 units wide the raw pane's scroll bar ran under it.
    c.push_back(Ctl(IDC_RAW, ControlKind::RichEdit, "", {4, 191, 323, 125}, kReadOnly | kVScroll));
    c.push_back(Ctl(IDC_SENDINFO, ControlKind::ColorStatic, "[Send Information]:", {5, 316, 192, 14}));
    c.push_back(Ctl(IDC_SAVELOG, ControlKind::CheckBox, "SAVELOG", {208, 319, 40, 8}));
    c.push_back(Ctl(IDC_PAUSE, ControlKind::Button, "PAUSE", {249, 317, 52, 12}));
    c.push_back(Ctl(IDC_CONTINUE, ControlKind::Button, "CONTINUE", {253, 317, 48, 12}, kHidden));
    c.push_back(Ctl(IDC_DEL, ControlKind::Button, "DEL", {303, 317, 23, 12}));
    c.push_back(Label("[Command]", {5, 333, 36, 8}));
    c.push_back(Ctl(IDC_COMMAND, ControlKind::DropDownCombo, "", {44, 331, 257, 75}, kUpperCase | kHScroll,
                    {"$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,2",
                     "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,4", "AT+CGPSPWR=", "AT+CGPSRST=",
                     "AT+CGPSSTATUS?", "AT+CGPSOUT=", "AT+CGPSINF=", "AT+CGPSIPR="}));
    c.push_back(Ctl(IDC_SEND, ControlKind::Button, "Send", {303, 331, 23, 12}));

    c.push_back(Group("", {327, 187, 192, 144}));
    c.push_back(Group("", {327, 203, 192, 112}));
    c.push_back(Label("StartType:", {331, 196, 40, 8}));
    c.push_back(Ctl(IDC_STARTTYPE, ControlKind::DropDownList, "", {374, 194, 34, 50}, kStyleNone, {"WARM", "COLD"}));
    c.push_back(Label("TimeLimit:", {440, 196, 40, 8}));
    c.push_back(Ctl(IDC_TIMELIMIT, ControlKind::Edit, "", {482, 194, 21, 12}, kCentre));
    c.push_back(Label("s", {506, 196, 8, 8}));
    c.push_back(Ctl(IDC_STATUS, ControlKind::RichEdit, "", {327, 207, 192, 109}, kReadOnly | kVScroll | kHScroll));
    c.push_back(Label("TestTimes:", {331, 319, 40, 8}));
    c.push_back(Ctl(IDC_TESTTIMES, ControlKind::Edit, "", {374, 317, 23, 12}));
    c.push_back(Ctl(IDC_TTFF_TOTALS, ControlKind::Static, "[0 Times]  [AVG TTFF:0s]", {400, 319, 114, 8}, kRight));
    c.push_back(Group("", {327, 326, 192, 19}));
    c.push_back(Ctl(IDC_INFO, ControlKind::Static, "INFO:", {331, 333, 132, 8}));
    c.push_back(Ctl(IDC_START, ControlKind::Button, "Start", {466, 331, 25, 12}));
    c.push_back(Ctl(IDC_STOP, ControlKind::Button, "Stop", {492, 331, 25, 12}, kDisabled));

    // Below everything else: the verdict of the module tested last, read
    // from a step away, and its serial number and reason.
    c.push_back(Ctl(IDC_VERDICT, ControlKind::ColorStatic, "", {4, 349, 515, 26}, kCentre | kLarge));
    c.push_back(Ctl(IDC_VERDICT_DETAIL, ControlKind::ColorStatic, "", {4, 375, 515, 12}, kCentre));
    return t;
}

DialogTemplate BuildAbout()
{
    DialogTemplate t = Dialog(IDD_ABOUTBOX, "About Vantrel", 223, 47, 9);
    t.controls = {
        Ctl(IDC_ABOUT_ICON, ControlKind::Icon, "", {10, 13, 21, 20}),
        Label("Tarvix Vantrel V3.00", {40, 14, 126, 8}),
        Label("GPS module test station", {40, 25, 119, 8}),
        Ctl(IDOK, ControlKind::DefButton, "确定", {169, 15, 50, 14}),
    };
    return t;
}

DialogTemplate BuildSettings()
{
    const std::vector<std::string> bauds = {"4800", "9600", "19200", "57600", "115200"};
    DialogTemplate t = Dialog(IDD_SET, "SET", 313, 98, 10);
    t.controls = {
        Group("MODEL:", {7, 4, 298, 29}),
        // The settings dialog fills the model list from the model table.
        Ctl(IDC_SET_MODEL, ControlKind::DropDownList, "", {11, 14, 52, 92}),
        Ctl(IDC_SET_RFTYPE_LABEL, ControlKind::Static, "RF TYPE:", {70, 16, 33, 8}),
        Ctl(IDC_SET_RFTYPE, ControlKind::DropDownList, "", {106, 14, 194, 72}, kStyleNone,
            {"BMC4750:Barracuda(BAS),Ext.Ant.16.8M", "BMC4750:Barracuda(BAS),Ext.Ant.26.0M",
             "BMC4750:Barracuda(BAS),Ext.Ant.100ppb Ext.Clock", "BMC4750:Barracuda(BAS),Int.Ant.300ppb Ext.Clock",
             "BMC4751:Thames,Ext.Ant.", "BMC4751:Thames,Int.Ant."}),
        Group("", {7, 28, 178, 29}),
        Ctl(IDC_SET_GPSCOM_LABEL, ControlKind::Static, "GPS  COM:", {11, 40, 41, 8}),
        Ctl(IDC_SET_GPSCOM, ControlKind::DropDownCombo, "", {55, 38, 36, 92}, kSorted),
        Ctl(IDC_SET_GPSBAUD_LABEL, ControlKind::Static, "Baud Rate:", {95, 40, 41, 8}),
        Ctl(IDC_SET_GPSBAUD, ControlKind::DropDownList, "", {139, 38, 40, 92}, kStyleNone, bauds),
        Group("", {7, 52, 178, 29}),
        Ctl(IDC_SET_MAINCOM_LABEL, ControlKind::Static, "Main COM:", {11, 64, 41, 8}),
        Ctl(IDC_SET_MAINCOM, ControlKind::DropDownCombo, "", {55, 62, 36, 92}, kSorted),
        Ctl(IDC_SET_MAINBAUD_LABEL, ControlKind::Static, "Baud Rate:", {95, 64, 41, 8}),
        Ctl(IDC_SET_MAINBAUD, ControlKind::DropDownList, "", {139, 62, 39, 92}, kStyleNone, bauds),
        Group("", {184, 28, 121, 29}),
        Ctl(IDC_SET_PAIRCOM_LABEL, ControlKind::Static, "PAIR COM:", {191, 40, 37, 8}),
        Ctl(IDC_SET_PAIRCOM, ControlKind::DropDownCombo, "", {231, 38, 36, 92}, kSorted),
        // A module of another make (whose model has neither RF type nor PAIR
        // port): its restart protocol where the RF type stands, and the
        // Custom protocol's text of one start type where the PAIR port stands.
        // The settings dialog fills the protocol list from the protocol table.
        Ctl(IDC_SET_RESTART_LABEL, ControlKind::Static, "Restart:", {70, 16, 33, 8}, kHidden),
        Ctl(IDC_SET_RESTART, ControlKind::DropDownList, "", {106, 14, 80, 72}, kHidden),
        Ctl(IDC_SET_RESTART_TYPE, ControlKind::DropDownList, "", {191, 38, 36, 50}, kHidden, {"WARM", "COLD", "HOT"}),
        Ctl(IDC_SET_RESTART_TEXT, ControlKind::Edit, "", {231, 38, 70, 12}, kHidden),
        // Below the rows: whether the receiver reads every system's talkers.
        Ctl(IDC_SET_TALKERS, ControlKind::CheckBox, "All talkers (GN, GL, GA, BD, QZ)", {11, 84, 170, 10}),
        Ctl(IDCANCEL, ControlKind::Button, "Cancel", {226, 65, 34, 16}),
        Ctl(IDOK, ControlKind::DefButton, "OK", {269, 65, 34, 16}),
    };
    return t;
}

DialogTemplate BuildSerial()
{
    DialogTemplate t = Dialog(IDD_SERIAL, "Serial number", 240, 70, 10);
    t.controls = {
        Label("Scan or type the module's serial number", {7, 7, 226, 8}),
        Ctl(IDC_SERIAL_EDIT, ControlKind::Edit, "", {7, 19, 226, 12}),
        // Why the number was refused; empty until it is.
        Ctl(IDC_SERIAL_REFUSAL, ControlKind::ColorStatic, "", {7, 35, 226, 10}),
        Ctl(IDOK, ControlKind::DefButton, "OK", {145, 50, 40, 14}),
        Ctl(IDCANCEL, ControlKind::Button, "Cancel", {193, 50, 40, 14}),
    };
    return t;
}

} // namespace

const DialogTemplate& MainDialogTemplate()
{
    static const DialogTemplate t = BuildMain();
    return t;
}

const DialogTemplate& AboutDialogTemplate()
{
    static const DialogTemplate t = BuildAbout();
    return t;
}

const DialogTemplate& SettingsDialogTemplate()
{
    static const DialogTemplate t = BuildSettings();
    return t;
}

const DialogTemplate& SerialDialogTemplate()
{
    static const DialogTemplate t = BuildSerial();
    return t;
}

} // namespace vantrel
