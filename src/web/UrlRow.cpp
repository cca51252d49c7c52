/*
 * Builds the address row that sits above an embedded browser. It makes a fixed-height panel under
 * the caller's widget holding a "URL" label, a bold address edit that takes the spare width, and
 * one button with the caller's caption and name, then returns the three widgets for the caller to
 * place and connect.
 */
#include "UrlRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace web {

UrlRow BuildUrlRow(QWidget *parent, const QString &buttonCaption, const QString &buttonName)
{
    UrlRow row;
    row.panel = new QWidget(parent);
    row.panel->setObjectName(QStringLiteral("pnlURL"));
    row.panel->setFixedHeight(32);
    auto *layout = new QHBoxLayout(row.panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("URL"), row.panel));
    row.address = new QLineEdit(row.panel);
    row.address->setObjectName(QStringLiteral("edtURL"));
    QFont bold = row.address->font();
    bold.setBold(true);
    row.address->setFont(bold);
    layout->addWidget(row.address, 1);
    row.button = new QPushButton(buttonCaption, row.panel);
    row.button->setObjectName(buttonName);
    // With autoDefault off, the button does not become the default button of a dialog, which Enter
    // would otherwise press.
    row.button->setAutoDefault(false);
    layout->addWidget(row.button);
    return row;
}

} // namespace web
