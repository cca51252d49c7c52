#pragma once

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

namespace web {

// The address row above an embedded browser: a "URL" label, the address in bold and one button.
struct UrlRow {
    QWidget *panel = nullptr;
    QLineEdit *address = nullptr;
    QPushButton *button = nullptr;
};

UrlRow BuildUrlRow(QWidget *parent, const QString &buttonCaption, const QString &buttonName);

} // namespace web
