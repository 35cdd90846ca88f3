#pragma once
// Strict readers for our JSON files: every fault names the place it was found.

#include "reports/model.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tarvel::reports::json {

class Reader {
public:
    explicit Reader(QString fileLabel) : m_file(std::move(fileLabel)) {}
    [[noreturn]] void fail(const QString &path, const QString &what) const;

    QJsonObject object(const QJsonValue &v, const QString &path) const;
    QJsonArray array(const QJsonValue &v, const QString &path, int maxSize) const;
    // Optional members: the default when missing; a wrong type is a fault.
    double number(const QJsonObject &o, const char *key, const QString &path, double def, double min, double max) const;
    int integer(const QJsonObject &o, const char *key, const QString &path, int def, int min, int max) const;
    bool boolean(const QJsonObject &o, const char *key, const QString &path, bool def) const;
    QString string(const QJsonObject &o, const char *key, const QString &path, const QString &def = {},
                   int maxLength = 100000) const;
    QColor color(const QJsonObject &o, const char *key, const QString &path, const QColor &def) const;
    FontSpec font(const QJsonObject &o, const char *key, const QString &path) const;
    QByteArray base64(const QJsonObject &o, const char *key, const QString &path, int maxBytes) const;

private:
    QString m_file;
};

QJsonObject fontToJson(const FontSpec &f);
QString colorToText(const QColor &c); // "#rrggbb" or "#aarrggbb"; empty for an invalid colour
QJsonArray frameToJson(int frame);
int frameFromJson(const Reader &r, const QJsonObject &o, const QString &path);
QString hAlignKey(HAlign a);
QString vAlignKey(VAlign a);
HAlign hAlignFrom(const Reader &r, const QJsonObject &o, const QString &path);
VAlign vAlignFrom(const Reader &r, const QJsonObject &o, const QString &path);

} // namespace tarvel::reports::json
