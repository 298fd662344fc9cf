#pragma once

// Numbers of the dialog templates, strings, icon, controls and menu commands.

// Dialog templates
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_VEMO_DIALOG = 102;
constexpr int IDD_DEVICE_DIALOG = 130;
constexpr int IDD_UPDATE_DIALOG = 132;
constexpr int IDD_BATCH_ADDRESS_DIALOG = 134;
constexpr int IDD_PLANT_DIALOG = 136;
constexpr int IDD_HISTORY_DIALOG = 140;

// Strings
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDS_MAIN_TITLE = 102;
constexpr int IDS_SOCKETS_INIT_FAILED = 103;

// Icon
constexpr int IDR_MAINFRAME = 128;

// Main window
constexpr int IDC_BTN_START_SCAN = 1000;
constexpr int IDC_BTN_STOP_SCAN = 1001;
constexpr int IDC_BTN_REFRESH = 1002;
constexpr int IDC_BTN_FIRMWARE_SERVICE = 1003;
constexpr int IDC_LIST_DEVICES = 1004;
constexpr int IDC_STC_SERVICE = 1008;
constexpr int IDC_STC_SCAN = 1009;
constexpr int IDC_STC_FOUND = 1010;
constexpr int IDC_EDIT_FILTER = 1060;
constexpr int IDC_STC_SHOWN = 1061;
constexpr int IDC_STC_SELECTED = 1062;
constexpr int IDC_STC_SILENT = 1063;
constexpr int IDC_CHK_AUTO_SCAN = 1064;

// Device settings dialog
constexpr int IDC_RADIO_DHCP = 1011;
constexpr int IDC_RADIO_STATIC = 1012;
constexpr int IDC_IPADDRESS = 1013;
constexpr int IDC_SUBNET_MASK = 1014;
constexpr int IDC_GATEWAY = 1015;
constexpr int IDC_BTN_APPLY_NETWORK = 1017;
constexpr int IDC_BTN_OPEN_BROWSER = 1018;
constexpr int IDC_EDIT_MODULE_NAME = 1019;
constexpr int IDC_BTN_UPDATE_FIRMWARE = 1021;

// Firmware update dialog
constexpr int IDC_EDIT_FILE_PATH = 1022;
constexpr int IDC_BTN_BROWSE = 1023;
constexpr int IDC_EDIT_FILE_INFO = 1024;
constexpr int IDC_BTN_START_SERVICE = 1025;
constexpr int IDC_BTN_STOP_SERVICE = 1026;
constexpr int IDC_BTN_UPDATE_ALL = 1027;
constexpr int IDC_CHK_REINSTALL = 1085;
constexpr int IDC_CHK_SERVE_UNLISTED = 1086;
constexpr int IDC_EDIT_MAX_PARALLEL = 1087;
constexpr int IDC_EDIT_MAX_FAIL = 1088;
constexpr int IDC_EDIT_RETRY = 1089;
constexpr int IDC_EDIT_CONFIRM_TIMEOUT = 1090;
constexpr int IDC_EDIT_CANARY = 1091;
constexpr int IDC_EDIT_HOLD = 1092;

// Batch address dialog
constexpr int IDC_BATCH_RADIO_DHCP = 1030;
constexpr int IDC_BATCH_RADIO_STATIC = 1031;
constexpr int IDC_BATCH_FIRST_IP = 1032;
constexpr int IDC_BATCH_SUBNET_MASK = 1033;
constexpr int IDC_BATCH_GATEWAY = 1034;
constexpr int IDC_BATCH_NAME_TEMPLATE = 1035;
constexpr int IDC_BATCH_FIRST_NUMBER = 1036;
constexpr int IDC_BATCH_LIST = 1037;
constexpr int IDC_BATCH_SUMMARY = 1038;

// Plan dialog
constexpr int IDC_PLANT_LIST = 1040;
constexpr int IDC_PLANT_SUMMARY = 1041;
constexpr int IDC_PLANT_REPLACE = 1042;

// History dialog
constexpr int IDC_HISTORY_LIST = 1080;
constexpr int IDC_HISTORY_SUMMARY = 1081;

// Window menu
constexpr unsigned IDM_ABOUTBOX = 0x0010;
