// Declarations of the qtkeychain classes the credential store uses, for the
// Windows compile check only (qtkeychain is not installed for MinGW). Names
// and signatures as qtkeychain documents them.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace QKeychain {

enum Error {
    NoError = 0,
    EntryNotFound,
    CouldNotDeleteEntry,
    AccessDeniedByUser,
    AccessDenied,
    NoBackendAvailable,
    NotImplemented,
    OtherError
};

class Job : public QObject {
    Q_OBJECT
public:
    explicit Job(const QString &service, QObject *parent = nullptr);
    void start();
    QString service() const;
    Error error() const;
    QString errorString() const;
    bool autoDelete() const;
    void setAutoDelete(bool autoDelete);
    QString key() const;
    void setKey(const QString &key);
Q_SIGNALS:
    void finished(QKeychain::Job *job);
};

class ReadPasswordJob : public Job {
    Q_OBJECT
public:
    explicit ReadPasswordJob(const QString &service, QObject *parent = nullptr);
    QByteArray binaryData() const;
    QString textData() const;
};

class WritePasswordJob : public Job {
    Q_OBJECT
public:
    explicit WritePasswordJob(const QString &service, QObject *parent = nullptr);
    void setBinaryData(const QByteArray &data);
    void setTextData(const QString &data);
};

} // namespace QKeychain
