#pragma once
// The download window every download of the client goes through: progress with bytes and speed, cancel,
// retry that resumes where the server allows it. The file is written under a temporary name beside the
// target and moved into place only when it is complete.
#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QString>

#include "shell/ClientGlobals.h"

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QTimer;

namespace shell {

class TfrmHttpTool final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHttpTool(QWidget *parent = nullptr);
    ~TfrmHttpTool() override;

    bool IsOK = false;
    QString ServerPathName;   // http or https address
    QString LocalPathName;
    qint64 MaxBytes = DefaultMaxDownloadBytes;   // a larger file is refused and nothing is kept
    QString ErrorText;   // why the last attempt failed

    QLineEdit *edtServerPathName = nullptr;
    QLineEdit *edtLocalPathName = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *lblTip = nullptr;
    QPushButton *btnReDo = nullptr;
    QPushButton *btnCancel = nullptr;
    QTimer *timerForExecAfterFormShow = nullptr;

    // The file being written until the download is complete.
    QString PartialFileName() const { return LocalPathName + QStringLiteral(".part"); }

    void btnReDoClick();
    void btnCancelClick();
    void done(int result) override;

signals:
    // Bytes of the file received so far and its announced size (-1: not announced).
    void progressed(qint64 received, qint64 total);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Download();
    bool TakeResponseHeaders();
    void WriteReceived();
    void Finished();
    void ShowProgress();
    // Stops the transfer; `keepPartial` leaves what was received for a resumed retry.
    void Stop(bool keepPartial);
    void Fail(const QString &message, bool canRetry, bool keepPartial);

    QNetworkAccessManager *m_http = nullptr;
    QPointer<QNetworkReply> m_reply;
    QFile m_partial;
    bool m_headersTaken = false;
    qint64 m_resumeFrom = 0;   // bytes already in the partial file when the request was sent
    qint64 m_written = 0;   // bytes in the partial file now
    qint64 m_total = -1;   // announced size of the whole file
    QByteArray m_validator;   // ETag or Last-Modified of the first answer, for If-Range
    QElapsedTimer m_clock;
};

// Downloads the address into the file through the download window; true when the file is complete.
bool DownloadFile(const QString &address, const QString &localFile, QWidget *parent = nullptr);

// "" when the address may be downloaded (http or https with a host); else why not.
QString RefuseDownloadAddress(const QString &address);

}   // namespace shell
