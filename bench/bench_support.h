#pragma once
// Pieces the window benchmarks share: a prompter that shows nothing (a
// benchmark must not wait for a click) and the figures of a list of timings.

#include "widgets/prompter.h"

#include <QList>
#include <QStringList>
#include <algorithm>

namespace tarvel::bench {

// Boxes are counted, not shown; questions get `answer`.
class SilentPrompter : public ui::Prompter {
public:
    explicit SilentPrompter(bool answer = false) : m_answer(answer) {}

    QStringList errors;
    void information(QWidget *, const QString &, const QString &) override {}
    void error(QWidget *, const QString &text, const QString &) override { errors << text; }
    bool question(QWidget *, const QString &, const QString &) override { return m_answer; }
    Choice questionWithCancel(QWidget *, const QString &, const QString &) override
    {
        return m_answer ? Choice::Yes : Choice::No;
    }
    void setBusy(bool) override {}
    void showModal(QWidget *) override {}
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override
    {
        return {};
    }

private:
    bool m_answer;
};

struct Stats {
    double median = 0, p95 = 0, max = 0, min = 0;
};

inline Stats stats(QList<double> v)
{
    std::sort(v.begin(), v.end());
    Stats s;
    if (v.isEmpty())
        return s;
    s.min = v.first();
    s.max = v.last();
    s.median = v.at(v.size() / 2);
    s.p95 = v.at(std::min<qsizetype>(v.size() - 1, qsizetype(v.size() * 0.95)));
    return s;
}

} // namespace tarvel::bench
