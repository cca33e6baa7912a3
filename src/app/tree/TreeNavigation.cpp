/*
 * Turns keyboard moves through the tree into deferred calls of the click action, and hides tree
 * nodes that do not match the filter box. The tree's current-item signal only marks a move as
 * pending while m_keyDown is set by the event filter. A real key release or a loss of focus then
 * runs flush, which calls the click once for the node finally reached. The filter box's Down key
 * moves focus into the tree.
 */
#include "app/tree/TreeNavigation.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

TreeNavigation::TreeNavigation(QTreeWidget *tree, QLineEdit *filter, std::function<void()> click)
    : QObject(tree), m_tree(tree), m_filter(filter), m_click(std::move(click))
{
    tree->installEventFilter(this);
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] {
        // Selection changes made while no key is held, such as the program restoring a selection,
        // leave nothing pending.
        if (m_keyDown)
            m_pending = true;
    });
    connect(filter, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    // Down from the filter box goes on in the tree.
    filter->installEventFilter(this);
}

QString TreeNavigation::FilterText() const
{
    return m_filter->text().trimmed();
}

bool TreeNavigation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filter) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
            m_tree->setFocus();
            // Consumed, so the line edit does not also handle Down.
            return true;
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        m_keyDown = true;
        break;
    case QEvent::KeyRelease:
        // A repeating key sends releases that are marked as repeats.
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
            m_keyDown = false;
            flush();
        }
        break;
    // Without this, a key held while focus leaves would keep m_keyDown set, and later changes made
    // by the program would count as keyboard moves.
    case QEvent::FocusOut:
        m_keyDown = false;
        flush();
        break;
    default:
        break;
    }
    // The tree still handles every key itself.
    return false;
}

void TreeNavigation::flush()
{
    if (!m_pending)
        return;
    m_pending = false;
    // Nothing is clicked when the tree has no current item, for example after it was cleared.
    if (m_tree->currentItem())
        m_click();
}

void TreeNavigation::ApplyFilter()
{
    const QString text = FilterText();
    const auto matches = [&text](const QTreeWidgetItem *node) {
        return text.isEmpty() || node->text(0).contains(text, Qt::CaseInsensitive);
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *db = m_tree->topLevelItem(i);
        const bool dbMatches = matches(db);
        bool objectMatches = false;
        for (int j = 0; j < db->childCount(); ++j) {
            QTreeWidgetItem *object = db->child(j);
            // With empty text no object counts as its own match, so every node is shown and no
            // database gets expanded.
            const bool own = !text.isEmpty() && matches(object);
            objectMatches = objectMatches || own;
            object->setHidden(!(dbMatches || own));
        }
        db->setHidden(!(dbMatches || objectMatches));
        // With "ord", database "shop" holding "orders" and "users" stays shown and is expanded,
        // while "users" is hidden. Only objects already under a database are searched.
        if (objectMatches && !db->isExpanded()) {
            if (BeforeExpanding)
                BeforeExpanding(true);
            db->setExpanded(true);
            if (BeforeExpanding)
                BeforeExpanding(false);
        }
    }
}
