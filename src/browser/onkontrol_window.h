#pragma once
// OnKontrol1 "Ön Kontrol": the problems a transfer of the loaded invoice list
// would meet, in a grid with a filter by kind and the count of every kind,
// exported to Excel or CSV. A double-click on a mapping problem asks for the
// stock mapping editor at its LOGO code, on a customer problem for the
// customer browser at the first likely customer; the window only announces
// it, the form set decides what opens.

#include "transfer/preflight.h"

#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace tarvel {
class Session;
}
namespace tarvel::transfer {
class InvoiceList;
}
namespace tarvel::ui {
class Prompter;
}

namespace tarvel::browser {

class OnKontrol : public QWidget {
    Q_OBJECT
public:
    OnKontrol(Session &session, const transfer::InvoiceList &list, ui::Prompter &prompter, QWidget *parent = nullptr);
    ~OnKontrol() override;

    // The main window's "Ön Kontrol": checks the list and shows the window.
    void runCheck();
    void setProblems(const QList<transfer::Problem> &problems);
    const QList<transfer::Problem> &problems() const { return m_problems; }

    // Problems of one kind only; std::nullopt (the first entry, "Tümü") all.
    void setKindFilter(std::optional<transfer::ProblemKind> kind);
    // Rows shown after the filter.
    int visibleRows() const;
    // The problem shown in that row of the grid.
    const transfer::Problem &problemAt(int visibleRow) const;

    // What a double-click on that row does.
    void activateRow(int visibleRow);

    // Writes the shown rows: XLSX for a name ending in .xlsx, else CSV. Throws db::Error.
    void exportTo(const QString &fileName) const;
    // "Excel'e Aktar" / "CSV'ye Aktar": asks for the file name, then exportTo.
    void exportXlsxClick();
    void exportCsvClick();

    QComboBox *kindFilter() const { return m_filter; }
    QLabel *countsLabel() const { return m_counts; }
    QTableView *grid() const { return m_grid; }

signals:
    void mappingRequested(const QString &logoCode);
    void customerRequested(const QString &customerCode);

private:
    void refreshCounts();
    void exportAsked(const QString &caption, const QString &filter, const QString &suffix);

    Session &m_session;
    const transfer::InvoiceList &m_list;
    ui::Prompter &m_prompter;
    QList<transfer::Problem> m_problems;
    QStandardItemModel *m_model;
    QSortFilterProxyModel *m_proxy;
    QComboBox *m_filter;
    QLabel *m_counts;
    QTableView *m_grid;
    QPushButton *m_xlsx;
    QPushButton *m_csv;
    QPushButton *m_close;
};

} // namespace tarvel::browser
