/*
 * Shows the problems found by the preflight check over the invoice list in a table that can be
 * filtered by kind and exported. runCheck runs PreflightCheck and hands its problems to
 * setProblems, which keeps them in m_problems and fills one model row per problem. The first cell
 * of each row carries the problem's kind for the filter proxy and its index into m_problems, so
 * visible rows lead back to their problems for double-click and export. refreshCounts rebuilds the
 * kind box with counts while keeping the current choice.
 */
#include "onkontrol_window.h"

#include "reports/export.h"
#include "transfer/preflight_check.h"
#include "widgets/guard.h"
#include "widgets/prompter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvel::browser {

using transfer::Problem;
using transfer::ProblemKind;

namespace {

// The kind is stored as decimal text, because the proxy's fixed-string filter compares it as text
// in column 0.
constexpr int KindRole = Qt::UserRole + 1;
// The position of the row's problem in m_problems; it stays right however the proxy filters the
// rows.
constexpr int IndexRole = Qt::UserRole + 2;

} // namespace

OnKontrol::OnKontrol(Session &session, const transfer::InvoiceList &list, ui::Prompter &prompter, QWidget *parent)
    : QWidget(parent, Qt::Window), m_session(session), m_list(list), m_prompter(prompter)
{
    setObjectName(QStringLiteral("OnKontrol1"));
    setWindowTitle(QStringLiteral("Ön Kontrol"));
    resize(980, 520);

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels(transfer::problemColumnTitles());
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_proxy->setFilterRole(KindRole);
    m_proxy->setFilterKeyColumn(0);

    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("cbSorunTuru"));
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("lblSayilar"));
    m_counts->setWordWrap(true);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridSorunlar"));
    m_grid->setModel(m_proxy);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_xlsx = new QPushButton(QStringLiteral("Excel'e Aktar"), this);
    m_xlsx->setObjectName(QStringLiteral("btnExcel"));
    m_csv = new QPushButton(QStringLiteral("CSV'ye Aktar"), this);
    m_csv->setObjectName(QStringLiteral("btnCsv"));
    m_close = new QPushButton(QStringLiteral("Kapat"), this);
    m_close->setObjectName(QStringLiteral("btnKapat"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Sorun türü:"), this));
    top->addWidget(m_filter);
    top->addWidget(m_counts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_xlsx);
    buttons->addWidget(m_csv);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // The "Tümü" item carries no data, so choosing it sets an empty filter and every row is shown.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant kind = m_filter->itemData(index);
        m_proxy->setFilterFixedString(kind.isValid() ? QString::number(kind.toInt()) : QString());
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { ui::guarded(m_prompter, this, [&] { activateRow(index.row()); }); });
    connect(m_xlsx, &QPushButton::clicked, this, ui::guardedSlot(m_prompter, this, [this] { exportXlsxClick(); }));
    connect(m_csv, &QPushButton::clicked, this, ui::guardedSlot(m_prompter, this, [this] { exportCsvClick(); }));
    // Closing only hides the window; the next runCheck fills and shows it again.
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);

    // The box is filled before any check, starting with "Tümü (0)".
    refreshCounts();
}

OnKontrol::~OnKontrol() = default;

void OnKontrol::runCheck()
{
    QList<Problem> problems;
    {
        // The busy cursor covers only the check itself.
        const ui::BusyCursor busy(m_prompter);
        transfer::PreflightCheck check(m_session, m_list);
        problems = check.run();
    }
    setProblems(problems);
    show();
    raise();
    activateWindow();
}

void OnKontrol::setProblems(const QList<Problem> &problems)
{
    m_problems = problems;
    // Removes all earlier rows; the header labels stay.
    m_model->removeRows(0, m_model->rowCount());
    for (qsizetype i = 0; i < problems.size(); ++i) {
        QList<QStandardItem *> row;
        for (const QString &text : transfer::problemFields(problems.at(i)))
            row << new QStandardItem(text);
        // Only the first cell carries the two roles; the filter and problemAt both read column 0.
        row.first()->setData(QString::number(int(problems.at(i).kind)), KindRole);
        row.first()->setData(int(i), IndexRole);
        m_model->appendRow(row);
    }
    m_grid->resizeColumnsToContents();
    refreshCounts();
}

void OnKontrol::refreshCounts()
{
    const transfer::KindCounts counts = transfer::countByKind(m_problems);
    // The choice is remembered by its data, not its position. Signals are blocked so clearing and
    // refilling do not run the filter handler; the filter is set once at the end.
    const QVariant current = m_filter->currentData();
    const QSignalBlocker block(m_filter);
    m_filter->clear();
    m_filter->addItem(QStringLiteral("Tümü (%1)").arg(m_problems.size()));
    QStringList parts;
    for (int k = 0; k < transfer::ProblemKindCount; ++k) {
        const QString name = transfer::problemKindName(ProblemKind(k));
        m_filter->addItem(QStringLiteral("%1 (%2)").arg(name).arg(counts[size_t(k)]), k);
        if (counts[size_t(k)])
            parts << QStringLiteral("%1: %2").arg(name).arg(counts[size_t(k)]);
    }
    // Only kinds with problems are listed, three blanks apart, e.g. two kinds with 4 and 1
    // problems give two "name: count" parts.
    m_counts->setText(parts.isEmpty() ? QStringLiteral("Sorun bulunamadı.") : parts.join(QStringLiteral("   ")));
    // Kind k sits at index k + 1 after "Tümü", e.g. a chosen kind 2 is found again at index 3.
    const int keep = current.isValid() ? m_filter->findData(current) : 0;
    m_filter->setCurrentIndex(qMax(0, keep));
    m_proxy->setFilterFixedString(current.isValid() ? QString::number(current.toInt()) : QString());
}

void OnKontrol::setKindFilter(std::optional<ProblemKind> kind)
{
    // Changing the index fires the box's handler, which sets the filter; no kind selects "Tümü".
    m_filter->setCurrentIndex(kind ? m_filter->findData(int(*kind)) : 0);
}

int OnKontrol::visibleRows() const
{
    return m_proxy->rowCount();
}

const Problem &OnKontrol::problemAt(int visibleRow) const
{
    // The visible row goes through the proxy to column 0, whose index role gives the position in
    // m_problems.
    return m_problems.at(m_proxy->index(visibleRow, 0).data(IndexRole).toInt());
}

void OnKontrol::activateRow(int visibleRow)
{
    // Rows outside the visible range are ignored.
    if (visibleRow < 0 || visibleRow >= visibleRows())
        return;
    const Problem &p = problemAt(visibleRow);
    // Mapping problems ask for the LOGO code; a missing customer asks for its first candidate's
    // code, or an empty code without one. Other kinds send nothing.
    if (transfer::isMappingProblem(p.kind))
        emit mappingRequested(p.logoCode);
    else if (p.kind == ProblemKind::CustomerNotFound)
        emit customerRequested(p.candidates.isEmpty() ? QString() : p.candidates.first().code);
}

// Only the rows the filter shows are written, in their shown order; an ".xlsx" name in any case
// gives an Excel file, any other name a CSV file.
void OnKontrol::exportTo(const QString &fileName) const
{
    QList<Problem> shown;
    for (int r = 0; r < visibleRows(); ++r)
        shown << problemAt(r);
    if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        QList<QStringList> rows;
        for (const Problem &p : std::as_const(shown))
            rows << transfer::problemFields(p);
        reports::exportXlsxTable(fileName, QStringLiteral("Ön Kontrol"), transfer::problemColumnTitles(), rows);
    } else {
        transfer::writeProblemsCsv(shown, fileName);
    }
}

void OnKontrol::exportAsked(const QString &caption, const QString &filter, const QString &suffix)
{
    QString name = m_prompter.saveFileName(this, caption, QString(), filter);
    // An empty name means the save dialog was cancelled.
    if (name.isEmpty())
        return;
    // A missing suffix is added, e.g. "rapor" becomes "rapor.xlsx", while "rapor.XLSX" stays as
    // typed.
    if (!name.endsWith(suffix, Qt::CaseInsensitive))
        name += suffix;
    exportTo(name);
}

void OnKontrol::exportXlsxClick()
{
    exportAsked(QStringLiteral("Excel'e Aktar"), QStringLiteral("Excel dosyası (*.xlsx)"), QStringLiteral(".xlsx"));
}

void OnKontrol::exportCsvClick()
{
    exportAsked(QStringLiteral("CSV'ye Aktar"), QStringLiteral("CSV dosyası (*.csv)"), QStringLiteral(".csv"));
}

} // namespace tarvel::browser
