#pragma once
// Input that a host hands to a dialog before the dialog handles it itself.

enum class MsgType { KeyDown };
enum class Key { Return, Escape, Other };

struct Msg {
    MsgType type = MsgType::KeyDown;
    Key key = Key::Other;
    int focusId = -1;         // control that has the keyboard focus (-1: none)
    bool inComboEdit = false; // the focus is the edit field inside that combo box
};
