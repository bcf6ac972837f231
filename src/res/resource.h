#pragma once
// Resource and control ids of the station's dialogs.

// Resources
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDD_VANTREL_DIALOG = 102;
constexpr int IDR_MAINFRAME = 128;
constexpr int IDR_TOOLBAR = 135;
constexpr int IDD_SET = 145;
constexpr int IDD_SERIAL = 146;
constexpr int IDB_SKY = 160;

// Tool bar commands
constexpr int ID_TOOLBAR_SETUP = 32775;
constexpr int ID_TOOLBAR_RUN = 32776;
constexpr int ID_TOOLBAR_STOP = 32777;
constexpr int AFX_IDW_TOOLBAR = 0xE800;

// System menu
constexpr unsigned IDM_ABOUTBOX = 0x0010;

// Main window 102
constexpr int IDC_STARTTYPE = 1002;
constexpr int IDC_INFO = 1004;
constexpr int IDC_STOP = 1006;
constexpr int IDC_START = 1007;
constexpr int IDC_STATUS = 1017;
constexpr int IDC_RAW = 1018;
constexpr int IDC_SEND = 1022;
constexpr int IDC_PAUSE = 1023;
constexpr int IDC_CONTINUE = 1024;
constexpr int IDC_DEL = 1027;
constexpr int IDC_TIMELIMIT = 1032;
constexpr int IDC_TESTTIMES = 1033;
constexpr int IDC_TTFF_TOTALS = 1034;
constexpr int IDC_FIXSTATE = 1035;
constexpr int IDC_UTCTIME = 1036;
constexpr int IDC_BJTIME = 1037;
constexpr int IDC_ALTITUDE = 1038;
constexpr int IDC_SPEED = 1039;
constexpr int IDC_LATITUDE = 1040;
constexpr int IDC_LONGITUDE = 1041;
constexpr int IDC_TTFF = 1042;
constexpr int IDC_SKYVIEW = 1116;
constexpr int IDC_AVGPOWER_BAR = 1123;
constexpr int IDC_COMMAND = 1124;
constexpr int IDC_AVGPOWER_TEXT = 1125;
constexpr int IDC_SENDINFO = 1126;
constexpr int IDC_SAVELOG = 1128;
constexpr int IDC_SV_FIRST = 2052;     // 2052..2063 satellite numbers
constexpr int IDC_CNO_FIRST = 2088;    // 2088..2099 carrier-to-noise values
constexpr int IDC_CH_FIRST = 2100;     // 2100..2111 channel labels
constexpr int IDC_SIGNAL_FIRST = 2132; // 2132..2143 signal bars
constexpr int kChannelCount = 12;
// The verdict of the module tested last, in large letters, and its detail.
constexpr int IDC_VERDICT = 1140;
constexpr int IDC_VERDICT_DETAIL = 1141;

// About box 100
constexpr int IDC_ABOUT_ICON = 1200;

// Settings dialog 145
constexpr int IDC_SET_GPSCOM = 1003;
constexpr int IDC_SET_PAIRCOM = 1004;
constexpr int IDC_SET_GPSBAUD = 1005;
constexpr int IDC_SET_MAINCOM = 1008;
constexpr int IDC_SET_MAINBAUD = 1009;
constexpr int IDC_SET_MODEL = 1010;
constexpr int IDC_SET_GPSCOM_LABEL = 1112;
constexpr int IDC_SET_MAINCOM_LABEL = 1113;
constexpr int IDC_SET_GPSBAUD_LABEL = 1114;
constexpr int IDC_SET_MAINBAUD_LABEL = 1115;
constexpr int IDC_SET_PAIRCOM_LABEL = 1116;
constexpr int IDC_SET_RFTYPE_LABEL = 1117;
constexpr int IDC_SET_RFTYPE = 1127;
constexpr int IDC_SET_TALKERS = 1129;
// The restart protocol of a module of another make, and the Custom texts.
constexpr int IDC_SET_RESTART_LABEL = 1130;
constexpr int IDC_SET_RESTART = 1131;
constexpr int IDC_SET_RESTART_TYPE = 1132;
constexpr int IDC_SET_RESTART_TEXT = 1133;

// Serial-number prompt 146
constexpr int IDC_SERIAL_EDIT = 1300;
constexpr int IDC_SERIAL_REFUSAL = 1301;
