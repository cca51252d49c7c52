#pragma once
// A row of widgets at their natural size that continues on a new row where the width ends, so that nothing in
// it is squeezed or cut; the panel that holds it grows by the rows it needs (the order window's entry line and
// line buttons on a narrow screen).
#include <QLayout>
#include <QList>

namespace orders {

class WrappingLayout final : public QLayout {
public:
    explicit WrappingLayout(QWidget *parent, int spacing = 4);
    ~WrappingLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the visible items in `rect` row by row (only measuring unless `apply`); the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
};

} // namespace orders
