/*
 * Places widgets left to right at their size hints and starts a new row when the next one would
 * pass the right edge, so the height depends on the width. arrange does the row breaking for both
 * heightForWidth, which only measures, and setGeometry, which also places, so the height asked for
 * and the rows laid out come from the same steps. The layout owns the items added to it and
 * deletes them when it is destroyed.
 */
#include "orders/WrappingLayout.h"

#include <QWidget>
#include <algorithm>

namespace orders {

WrappingLayout::WrappingLayout(QWidget *parent, int spacing) : QLayout(parent) { setSpacing(spacing); }

WrappingLayout::~WrappingLayout()
{
    // takeAt(0) returns nullptr once the list is empty, which ends the loop; each item taken is
    // deleted here.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrappingLayout::addItem(QLayoutItem *item) { m_items.append(item); }

int WrappingLayout::count() const { return int(m_items.size()); }

// QList::value gives nullptr for an index out of range, as QLayout expects of itemAt.
QLayoutItem *WrappingLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem *WrappingLayout::takeAt(int index)
{
    // An index out of range takes nothing and returns nullptr.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// Only the width counts; the height of the rectangle passed is ignored by arrange.
int WrappingLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize WrappingLayout::sizeHint() const
{
    // Everything on one row.
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = QSize(size.width() + item->sizeHint().width() + spacing(), std::max(size.height(), item->sizeHint().height()));
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrappingLayout::minimumSize() const
{
    // As narrow as the widest item; the height follows the width.
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void WrappingLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrappingLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    QList<QLayoutItem *> row;
    int rowsHeight = 0;   // the rows placed so far with the spacing between them
    int rowWidth = 0;
    int rowHeight = 0;
    // A row is placed once it is full: each item at its natural size (no wider than the area), centred in
    // the row's height.
    const auto placeRow = [&] {
        // Spacing goes only between rows: the first row starts at the top of the area.
        const int top = area.top() + rowsHeight + (rowsHeight > 0 ? spacing() : 0);
        int left = area.left();
        for (QLayoutItem *item : std::as_const(row)) {
            // An item wider than the area is narrowed to the area's width instead of overflowing
            // it.
            const QSize size(std::min(item->sizeHint().width(), area.width()), item->sizeHint().height());
            if (apply)
                item->setGeometry(QRect(QPoint(left, top + (rowHeight - size.height()) / 2), size));
            left += size.width() + spacing();
        }
        // rowsHeight becomes the bottom of the row just placed, measured from the top of the area.
        rowsHeight = top - area.top() + rowHeight;
        row.clear();
        rowWidth = rowHeight = 0;
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // A row that is empty always takes the item, even one wider than the area. With area 100,
        // spacing 4 and widths 60 then 40, 60 + 4 + 40 = 104 is over 100, so 40 starts a new row.
        if (!row.isEmpty() && rowWidth + spacing() + size.width() > area.width())
            placeRow();
        rowWidth += (row.isEmpty() ? 0 : spacing()) + size.width();
        rowHeight = std::max(rowHeight, size.height());
        row.append(item);
    }
    if (!row.isEmpty())
        placeRow();
    const QMargins margins = contentsMargins();
    return margins.top() + rowsHeight + margins.bottom();
}

} // namespace orders
