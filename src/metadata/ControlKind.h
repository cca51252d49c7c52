#pragma once
// The kinds of control a window builds from a module field, and the fixed kinds (buttons) that hot keys meet.
// This is the one list: the control factory has one builder per field kind, a search panel is read by it
// and the hot-key dispatcher matches by it.
#include <QString>

namespace metadata {

enum class ControlKind {
    None,           // no control at all (empty control type)
    Label,          // a caption only: carries no value
    Edit,           // text, integer and password text
    DateEdit,
    ComboBox,       // plain combo box: its text
    DataComboBox,   // combo box with keys behind its texts
    PopUpEdit,      // reference picker: text and the picked key
    CheckBox,
    RadioGroup,
    RadioButton,    // one button of a radio group (hot keys)
    Button,
    Grid,           // a grid: hot keys name its columns by their titles
};

// The control types of the system data and the kind each asks for. The types that carry no value
// ("Label", "Button", "Image", "Shape") show their label only.
struct ControlTypeKind {
    const char *code;
    ControlKind kind;
};
inline constexpr ControlTypeKind ControlTypeKinds[] = {
    {"Text", ControlKind::Edit},         {"IntText", ControlKind::Edit},       {"PasswordText", ControlKind::Edit},
    {"DateText", ControlKind::DateEdit}, {"ComboBox", ControlKind::DataComboBox}, {"PopUpBox", ControlKind::PopUpEdit},
    {"CheckBox", ControlKind::CheckBox}, {"RadioButton", ControlKind::RadioGroup}, {"Label", ControlKind::Label},
    {"Button", ControlKind::Label},      {"Image", ControlKind::Label},        {"Shape", ControlKind::Label},
};

// Whether the type code is one the program knows (an unknown one is reported and shows its label only).
inline bool IsKnownControlTypeCode(const QString &code)
{
    for (const ControlTypeKind &entry : ControlTypeKinds)
        if (code == QLatin1String(entry.code))
            return true;
    return false;
}

// The kind of control for a field's control type code: None for an empty code, Label for an unknown one.
inline ControlKind ControlKindOfTypeCode(const QString &code)
{
    if (code.isEmpty())
        return ControlKind::None;
    for (const ControlTypeKind &entry : ControlTypeKinds)
        if (code == QLatin1String(entry.code))
            return entry.kind;
    return ControlKind::Label;
}

} // namespace metadata
