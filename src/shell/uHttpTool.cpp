/*
 * Downloads one http or https address into a local file inside a modal dialog, and can resume a
 * failed attempt of the same window. Showing the dialog starts a timer that calls Download.
 * Download opens the partial file, sends a GET with a Range header when bytes are already kept,
 * and connects the reply to WriteReceived and Finished. The first WriteReceived call checks status
 * and sizes through TakeResponseHeaders. Finished checks the byte count and renames the partial
 * file onto the target. Each failure goes through Fail, which calls Stop, keeping or deleting the
 * partial file.
 */
#include "shell/uHttpTool.h"

#include "forms/MessageDialog.h"
#include "forms/Translate.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace shell {

namespace {

using forms::Translate;

// Traditional format uses powers of 1024, so 1536 bytes shows as 1.5 KB.
QString Size(qint64 bytes) { return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat); }

struct ContentRange {
    qint64 start = -1;
    qint64 total = -1;   // -1: "*", not announced
};

// "bytes START-END/TOTAL" of a 206 answer.
ContentRange ParseContentRange(const QByteArray &header)
{
    static const QRegularExpression pattern(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(header.trimmed()));
    if (!m.hasMatch())
        return {};
    // The end position is matched but not used: bytes 500-999/1000 gives start 500 and total 1000.
    // A header that does not match gives start -1, which the resuming caller refuses as a
    // mismatch.
    return {m.captured(1).toLongLong(), m.captured(3) == QLatin1String("*") ? -1 : m.captured(3).toLongLong()};
}

QLineEdit *ReadOnlyEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    QFont font = edit->font();
    font.setBold(true);
    font.setPixelSize(13);
    edit->setFont(font);
    return edit;
}

}   // namespace

QString RefuseDownloadAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The scheme compares case-insensitively and a host is required, so ftp: or file: addresses
    // are refused. An empty result means the address may be fetched.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return Translate(QStringLiteral("只能下载 http 或 https 地址。"));
    return {};
}

TfrmHttpTool::TfrmHttpTool(QWidget *parent) : QDialog(parent), m_http(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("frmHttpTool"));
    resize(584, 218);
    m_http->setProxy(QNetworkProxy::NoProxy);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(Translate(QStringLiteral("服务器地址")), this), 0, 0);
    grid->addWidget(edtServerPathName = ReadOnlyEdit(this, QStringLiteral("edtServerPathName")), 0, 1);
    grid->addWidget(new QLabel(Translate(QStringLiteral("本地地址")), this), 1, 0);
    grid->addWidget(edtLocalPathName = ReadOnlyEdit(this, QStringLiteral("edtLocalPathName")), 1, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Progress is kept in permille, so the size of a large file never has to fit into the bar's
    // int range.
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    lblTip = new QLabel(this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setAlignment(Qt::AlignCenter);
    lblTip->setWordWrap(true);
    QFont bold = lblTip->font();
    bold.setBold(true);
    lblTip->setFont(bold);
    btnReDo = new QPushButton(Translate(QStringLiteral("重新下载")), this);
    btnReDo->setObjectName(QStringLiteral("btnReDo"));
    btnReDo->setEnabled(false);
    btnCancel = new QPushButton(Translate(QStringLiteral("取消")) + QStringLiteral(" (Esc)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnReDo->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnReDo);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(ProgressBar1);
    layout->addWidget(lblTip);
    layout->addStretch();
    layout->addLayout(buttons);
    timerForExecAfterFormShow = new QTimer(this);
    timerForExecAfterFormShow->setSingleShot(true);
    // The download starts 64 ms after the dialog is shown, so the dialog is painted before the
    // request goes out.
    timerForExecAfterFormShow->setInterval(64);
    connect(timerForExecAfterFormShow, &QTimer::timeout, this, &TfrmHttpTool::Download);
    connect(btnReDo, &QPushButton::clicked, this, &TfrmHttpTool::btnReDoClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmHttpTool::btnCancelClick);
}

TfrmHttpTool::~TfrmHttpTool()
{
    if (!IsOK)
        Stop(false);
}

void TfrmHttpTool::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    IsOK = false;
    setWindowTitle(Translate(QStringLiteral("下载文件")));
    edtServerPathName->setText(ServerPathName);
    edtLocalPathName->setText(LocalPathName);
    timerForExecAfterFormShow->start();
}

void TfrmHttpTool::btnReDoClick()
{
    // A retry is ignored while a reply is in flight, so a second request is not started over a
    // running one.
    if (btnReDo->isEnabled() && !m_reply)
        Download();
}

void TfrmHttpTool::btnCancelClick() { reject(); }

void TfrmHttpTool::done(int result)
{
    // Closed without a complete file: nothing of it stays behind.
    if (result != QDialog::Accepted)
        Stop(false);
    QDialog::done(result);
}

void TfrmHttpTool::Download()
{
    ErrorText.clear();
    btnReDo->setEnabled(false);
    if (const QString refusal = RefuseDownloadAddress(ServerPathName); !refusal.isEmpty()) {
        Fail(refusal, false, false);
        return;
    }
    QDir().mkpath(QFileInfo(LocalPathName).absolutePath());
    m_partial.setFileName(PartialFileName());
    // What an earlier attempt of this window left is continued; anything else there is overwritten.
    const QIODevice::OpenMode mode =
        m_written > 0 ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!m_partial.open(mode)) {
        Fail(m_partial.errorString(), true, false);
        return;
    }
    m_resumeFrom = m_written;
    m_total = -1;
    m_headersTaken = false;
    QNetworkRequest request{QUrl(ServerPathName)};
    // The sizes checked are those of the file itself, not of a compressed transfer.
    request.setRawHeader("Accept-Encoding", "identity");
    if (m_resumeFrom > 0) {
        // Resuming after 4096 bytes sends Range bytes=4096-. If-Range carries the saved ETag or
        // Last-Modified, so a server whose file changed answers with the whole file.
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_resumeFrom) + '-');
        if (!m_validator.isEmpty())
            request.setRawHeader("If-Range", m_validator);
    }
    // The range is reset because ShowProgress turns the bar into a busy bar when no size was
    // announced.
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    lblTip->setText(Translate(QStringLiteral("正在连接服务器")));
    m_clock.start();
    m_reply = m_http->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &TfrmHttpTool::WriteReceived);
    connect(m_reply, &QNetworkReply::finished, this, &TfrmHttpTool::Finished);
}

bool TfrmHttpTool::TakeResponseHeaders()
{
    m_headersTaken = true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 206 is accepted only for a resumed request that starts exactly at the bytes already
    // written. Its total is the size of the whole file, not of this part.
    if (status == 206 && m_resumeFrom > 0) {
        const ContentRange range = ParseContentRange(m_reply->rawHeader("Content-Range"));
        if (range.start != m_resumeFrom) {
            Fail(Translate(QStringLiteral("服务器的续传答复与已下载的部分不符。")), true, false);
            return false;
        }
        m_total = range.total;
    } else if (status == 200) {
        // A full answer: the server does not resume (or the file changed), so start over.
        m_partial.resize(0);
        m_written = m_resumeFrom = 0;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        m_total = length.isValid() ? length.toLongLong() : -1;
        // The validator comes only from a full answer and serves If-Range on a later resume; ETag
        // is preferred over Last-Modified.
        m_validator = m_reply->rawHeader("ETag");
        if (m_validator.isEmpty())
            m_validator = m_reply->rawHeader("Last-Modified");
    } else {
        // Any other status, including a 206 to a request without Range, fails with the partial
        // file kept and a retry offered.
        Fail(Translate(QStringLiteral("服务器答复")) +
                 QStringLiteral(" HTTP %1 %2")
                     .arg(status)
                     .arg(m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()),
             true, true);
        return false;
    }
    // An unannounced size is -1 and passes here, while WriteReceived still counts arriving bytes
    // against MaxBytes. A file that is too large is refused without retry, and its partial file is
    // deleted.
    if (m_total > MaxBytes) {
        Fail(Translate(QStringLiteral("文件超过下载上限。")) +
                 QStringLiteral(" (%1 > %2)").arg(Size(m_total), Size(MaxBytes)),
             false, false);
        return false;
    }
    return true;
}

void TfrmHttpTool::WriteReceived()
{
    // A null reply means an earlier Fail already stopped this download. The first data of a reply
    // runs the header checks.
    if (!m_reply || (!m_headersTaken && !TakeResponseHeaders()))
        return;
    const QByteArray data = m_reply->readAll();
    // The limit includes resumed bytes: with MaxBytes 100, 90 written and a 20-byte chunk, 110
    // exceeds it and nothing of the chunk is written.
    if (m_written + data.size() > MaxBytes) {
        Fail(Translate(QStringLiteral("文件超过下载上限。")) + QStringLiteral(" (> %1)").arg(Size(MaxBytes)), false,
             false);
        return;
    }
    // Only an announced total bounds the data. Receiving more than announced deletes the partial
    // file but still offers a retry.
    if (m_total >= 0 && m_written + data.size() > m_total) {
        Fail(Translate(QStringLiteral("服务器发送的数据多于它宣布的大小。")), true, false);
        return;
    }
    if (m_partial.write(data) != data.size()) {
        Fail(m_partial.errorString(), true, false);
        return;
    }
    m_written += data.size();
    ShowProgress();
}

void TfrmHttpTool::ShowProgress()
{
    if (m_total > 0)
        ProgressBar1->setValue(int(m_written * 1000 / m_total));
    else
        ProgressBar1->setRange(0, 0);   // size not announced: a busy bar
    const qint64 elapsedMs = qMax<qint64>(1, m_clock.elapsed());
    // The speed counts only the bytes of this attempt since Download started the clock. For
    // example, 2,000,000 new bytes in 4000 ms give 500,000 bytes per second. The elapsed time is
    // at least 1 ms, so the division never divides by zero.
    const qint64 speed = (m_written - m_resumeFrom) * 1000 / elapsedMs;
    QString text = Translate(QStringLiteral("已下载")) + QLatin1Char(' ') + Size(m_written);
    if (m_total >= 0)
        text += QStringLiteral(" / ") + Size(m_total);
    text += QStringLiteral("    ") + Translate(QStringLiteral("速度")) + QLatin1Char(' ') + Size(speed) +
        QStringLiteral("/s");
    lblTip->setText(text);
    emit progressed(m_written, m_total);
}

void TfrmHttpTool::Finished()
{
    if (!m_reply)
        return;
    if (m_reply->error() == QNetworkReply::NoError)
        WriteReceived();   // the last bytes, or the headers of an empty answer
    if (!m_reply)
        return;   // refused while writing
    // A network error keeps the partial file, so a retry resumes from m_written.
    if (m_reply->error() != QNetworkReply::NoError) {
        Fail(m_reply->errorString(), true, true);
        return;
    }
    // Without an announced size, any byte count is taken as complete.
    if (m_total >= 0 && m_written != m_total) {
        Fail(Translate(QStringLiteral("下载的文件不完整。")) +
                 QStringLiteral(" (%1 / %2)").arg(Size(m_written), Size(m_total)),
             true, true);
        return;
    }
    m_reply->deleteLater();
    m_reply = nullptr;
    m_partial.close();
    // An existing target is removed first because QFile::rename does not overwrite a file.
    if (QFile::exists(LocalPathName) && !QFile::remove(LocalPathName)) {
        Fail(Translate(QStringLiteral("无法替换文件。")), true, true);
        return;
    }
    if (!m_partial.rename(LocalPathName)) {
        Fail(m_partial.errorString(), true, true);
        return;
    }
    // Resetting m_written makes a later Download of this window start a fresh file.
    m_written = 0;
    IsOK = true;
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(1000);
    lblTip->setText(Translate(QStringLiteral("下载完成")));
    // The accept is queued, so the dialog closes only after this slot has returned.
    QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}

void TfrmHttpTool::Stop(bool keepPartial)
{
    if (m_reply) {
        // m_reply is cleared and the signals are disconnected before abort, because an aborted
        // reply still emits finished and would otherwise re-enter Finished.
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    m_partial.close();
    // Dropping the partial file also forgets the count and the validator, so the next Download
    // truncates the file and sends no Range.
    if (!keepPartial) {
        QFile::remove(PartialFileName());
        m_written = 0;
        m_validator.clear();
    }
}

void TfrmHttpTool::Fail(const QString &message, bool canRetry, bool keepPartial)
{
    Stop(keepPartial);
    ErrorText = message;
    lblTip->setText(message);
    btnReDo->setEnabled(canRetry);
    QString detail = ServerPathName + QStringLiteral("\r\n") + LocalPathName;
    if (canRetry)
        detail += QStringLiteral("\r\n\r\n") + Translate(QStringLiteral("请点击按钮【重新下载】"));
    forms::ShowErrorMessage(message, detail);
}

bool DownloadFile(const QString &address, const QString &localFile, QWidget *parent)
{
    // The dialog lives on the stack, so after exec returns its destructor deletes the partial file
    // unless the download completed.
    TfrmHttpTool form(parent);
    form.ServerPathName = address;
    form.LocalPathName = localFile;
    form.MaxBytes = Globals().MaxDownloadBytes;
    form.exec();
    return form.IsOK;
}

}   // namespace shell
