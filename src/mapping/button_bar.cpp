/*
 * Builds the mapping dialogs' bottom bar as a child of the dialog: a disabled label, a stretch,
 * then the two buttons. The buttons are wired straight to the dialog's accept and reject.
 */
#include "mapping/button_bar.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tarvel::ui {

DialogButtonBar::DialogButtonBar(QDialog *dialog)
    : QWidget(dialog), m_ok(new QPushButton(QStringLiteral("Kaydet"), this)),
      m_cancel(new QPushButton(QStringLiteral("Vazgeç"), this)),
      m_label(new QLabel(QStringLiteral("Vrn Yazılım "), this))
{
    setObjectName(QStringLiteral("RzDialogButtons1"));
    m_label->setObjectName(QStringLiteral("Label10"));
    m_label->setEnabled(false);
    // Neither is the default button: Enter belongs to the grid's editors.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(6, 4, 6, 4);
    lay->addWidget(m_label);
    lay->addStretch(1);
    lay->addWidget(m_ok);
    lay->addWidget(m_cancel);
    // Kaydet only accepts the dialog; the bar itself writes nothing, so saving must not depend on
    // this button.
    connect(m_ok, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace tarvel::ui
