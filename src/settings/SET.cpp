#include "settings/SET.h"

#include "mainwnd/CVantrelDlg.h"
#include "res/DialogTemplates.h"

SET::SET(CVantrelDlg* parent) : CDialog(parent->Host(), SettingsDialogTemplate(), parent) {}
