#pragma once
// The preview window ("Ön izleme"): pages one under the other, zoom, open and
// save prepared reports, exports, printing, find with highlight, help.

#include "reports/prepared.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QWidget;

namespace tarvel::ui {
class Prompter;
}

namespace tarvel::reports {

class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PreviewCanvas(QWidget *parent = nullptr);
    void setReport(const PreparedReport *report);
    void setZoom(double zoom); // 1.0 = natural size on this screen
    double zoom() const { return m_zoom; }
    void setHighlight(const QString &text);
    QRect pageRect(int page) const; // in canvas coordinates
    int pageAt(int y) const;
    double pixelsPerMm() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutPages();

    const PreparedReport *m_report = nullptr;
    QList<int> m_tops; // top of each page, canvas pixels
    double m_zoom = 1.0;
    QString m_highlight;
    static constexpr int kGap = 12;
};

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog(const PreparedReport &report, const QString &title, ui::Prompter &prompter,
                  QWidget *parent = nullptr);

    const PreparedReport &report() const { return m_report; }
    PreviewCanvas *canvas() const { return m_canvas; }

    void setZoomPercent(int percent);
    void fitWidth();
    void fitPage();
    double zoom() const;

    int currentPage() const; // 0-based
    void goToPage(int page);

    // Finds the next place holding the text (Turkish case folding), from
    // after the last hit, wrapping once; marks every occurrence. Returns
    // whether a place was found.
    bool findNext(const QString &text);

    // Writes the report by the file's extension: .frp (prepared report),
    // .pdf, .jpg/.jpeg, .xlsx, .html/.htm. Throws db::Error.
    void saveTo(const QString &fileName);
    // Replaces the shown report with a saved prepared report. Throws db::Error.
    void openFile(const QString &fileName);

    static QString helpText();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void openClicked();
    void saveClicked();
    void printClicked();
    void findClicked();
    void helpClicked();
    void zoomChosen(int index);
    void scrolled();

private:
    void reportChanged();
    void applyZoomMode();
    void updatePageLabel();
    void scrollToPage(int page, double yMm = 0);

    PreparedReport m_report;
    QString m_title;
    ui::Prompter &m_prompter;
    PreviewCanvas *m_canvas;
    QScrollArea *m_scroll;
    QComboBox *m_zoomBox;
    QSpinBox *m_pageBox;
    QLabel *m_pageCount;
    QWidget *m_findBar;
    QLineEdit *m_findEdit;
    QLabel *m_findStatus;
    enum class ZoomMode { Width, Page, Fixed } m_zoomMode = ZoomMode::Width;
    // last find hit: page, item, line
    int m_hitPage = 0, m_hitItem = 0, m_hitLine = -1;
    QString m_lastFind;
};

} // namespace tarvel::reports
