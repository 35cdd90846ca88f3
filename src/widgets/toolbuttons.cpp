/*
 * Builds tool buttons that show only their text and carry an object name; addTextToolButton also
 * puts the button on a tool bar, which becomes its parent.
 */
#include "toolbuttons.h"

#include <QToolBar>
#include <QToolButton>

namespace tarvel::ui {

QToolButton *textToolButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QToolButton *addTextToolButton(QToolBar *bar, const QString &name, const QString &text)
{
    QToolButton *b = textToolButton(bar, name, text);
    bar->addWidget(b);
    return b;
}

} // namespace tarvel::ui
