#pragma once
// The bottom bar of the mapping windows: the disabled "Vrn Yazılım " label
// and the "Kaydet" / "Vazgeç" buttons, both of which only close the window.

#include <QWidget>

class QDialog;
class QLabel;
class QPushButton;

namespace tarvel::ui {

class DialogButtonBar : public QWidget {
    Q_OBJECT
public:
    explicit DialogButtonBar(QDialog *dialog);
    QPushButton *okButton() const { return m_ok; }         // "Kaydet"
    QPushButton *cancelButton() const { return m_cancel; } // "Vazgeç"
    QLabel *label() const { return m_label; }              // Label10

private:
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QLabel *m_label;
};

} // namespace tarvel::ui
