/*
 * Writes a print job to a file the user picked instead of sending it: header records first, then
 * the document's bytes, block by block. chooseSaveFile runs first and leaves the path in a shared
 * slot, from which doSetJob takes it. After that each doCalculationStep runs one phase, going from
 * begin through open, header, copy and close to finish. A failure or a cancel on the way jumps
 * straight to finish and drops the output. The target counts as written only once the close phase
 * has committed it.
 */
#include "FernQuill/Jobs/SaveFileTask.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/StringExtensions.h"
#include "FernQuill/Jobs/JobKeys.h"
#include "FernQuill/Jobs/taskInfo.h"
#include "Platform/Clock.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"
#include "Platform/OutsideFile.h"
#include "Platform/Panels.h"

#include <QFileInfo>
#include <QtEndian>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// A job file is a document of the user, readable by others as the file-creation mask allows.
constexpr mode_t kFileMode = 0666;

// The order matters: doCancel and doCalculationStep compare phases with < and >=, so a new phase
// must take its place in the sequence.
enum Phase {
    kPhaseBegin = 0,
    kPhaseOpenFiles = 1,
    kPhaseWriteHeader = 2,
    kPhaseReadWrite = 3,
    kPhaseCloseFiles = 4,
    kPhaseFinish = 5,
};

constexpr char kFileTypeText[] = "FILE_TYPE=QORA_JOB_FILE_VERSION=1000";
constexpr char kIdentityText[] = "I am FernQuill(MacOS X). SaveJob method (format version=4.0).";

// The path chosen on the main thread, taken over by the next job-file task on its worker.
struct KeptTarget {
    // Held both by chooseSaveFile, which stores the path, and by doSetJob, which takes it, as they
    // run on different threads.
    std::mutex mutex;
    QString path;
};

KeptTarget& keptTarget()
{
    static KeptTarget kept;
    return kept;
}

template <typename T> void appendLittle(QByteArray& out, T value)
{
    // The width of T is the width of the field in the file, so callers name the type explicitly.
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof bytes);
}

QByteArray literalBytes(const char* text)
{
    return QByteArray(text);
}

// Both the name and the format are looked up as string-table keys; the path fills the format's
// placeholder.
[[noreturn]] void raise(const QString& name, const QString& formatKey, const QString& path)
{
    throw Platform::Exception(BSLocalizedString(name), Platform::cocoaFormat(BSLocalizedString(formatKey), path));
}

} // namespace

SaveFileTask::SaveFileTask() = default;
SaveFileTask::~SaveFileTask() = default;

QString SaveFileTask::proposedFileName(const QString& srcFilePath)
{
    const QString date = Platform::Clock::shared().now().toLocalTime().toString(u"yyMMddHHmmss"_s);
    // The source's own extension stays in the name: report.pdf gives report.pdf_, twelve digits of
    // local time, then .jbf.
    return Platform::cocoaFormat(u"%@_%@.jbf"_s, QFileInfo(srcFilePath).fileName(), date);
}

bool SaveFileTask::chooseSaveFile(const QString& srcFilePath)
{
    Platform::SavePanelRequest request;
    request.title =
        Platform::cocoaFormat(BSLocalizedString(JobKeys::kFmtSavePanelTitle), QFileInfo(srcFilePath).fileName());
    request.fileName = proposedFileName(srcFilePath);
    const std::optional<QString> chosen = Platform::Panels::runSavePanel(request);
    // A dismissed panel leaves the slot as it was, and the queue then drops the run's jobs instead
    // of starting a task.
    if (!chosen)
        return false;
    const std::lock_guard lock(keptTarget().mutex);
    keptTarget().path = *chosen;
    return true;
}

// The short record header is 12 bytes: tag, size, version.
void SaveFileTask::_writeFFVer32AsLittle(QByteArray& out, quint32 tag, quint32 size)
{
    appendLittle<quint32>(out, tag);
    appendLittle<quint32>(out, size);
    appendLittle<quint32>(out, kFormatVersion);
}

// The long record header is 24 bytes: the zero word after the tag puts the 64-bit size at offset
// 8, and the one after the version fills the last eight bytes.
void SaveFileTask::_writeFFVer64AsLittle(QByteArray& out, quint32 tag, quint64 size)
{
    appendLittle<quint32>(out, tag);
    appendLittle<quint32>(out, 0);
    appendLittle<quint64>(out, size);
    appendLittle<quint32>(out, kFormatVersion);
    appendLittle<quint32>(out, 0);
}

QByteArray SaveFileTask::headerRecords(quint64 documentLength, const QByteArray& optionText)
{
    // The document's length alone picks the form, and the identity and option records follow it
    // even when they are small.
    const bool longForm = documentLength > kMaxShortFormLength;
    const auto header = [longForm](QByteArray& out, quint32 tag, quint64 size) {
        if (longForm)
            _writeFFVer64AsLittle(out, tag, size);
        else
            _writeFFVer32AsLittle(out, tag, quint32(size));
    };
    QByteArray out;
    if (longForm) {
        const QByteArray fileType = literalBytes(kFileTypeText);
        // This leading record keeps the short header although the records after it use the long
        // one.
        _writeFFVer32AsLittle(out, kTagFileType, quint32(fileType.size()));
        out += fileType;
    }
    const QByteArray identity = literalBytes(kIdentityText);
    header(out, kTagIdentity, quint64(identity.size()));
    out += identity;
    header(out, kTagPrintOption, quint64(optionText.size()));
    out += optionText;
    // Only the header of the document record is built here; its content is what _readWrite
    // appends, so this must stay the last record.
    header(out, kTagDocument, documentLength);
    return out;
}

void SaveFileTask::initForParent(const Platform::TaskChannel<TaskController>& parent, int tag)
{
    TaskObject::initForParent(parent, tag);
    _phase = kPhaseBegin;
    _delay = stepDelay();
    _isCanceled = false;
}

void SaveFileTask::doSetJob(const taskInfo* job)
{
    // The queue still owns the record and keeps it until the job has ended.
    _jobInfo = job;
    const std::lock_guard lock(keptTarget().mutex);
    // Taking the path empties the slot, so a later task cannot pick up this job's target again.
    m_targetPath = std::exchange(keptTarget().path, QString());
}

void SaveFileTask::doCalculationStep()
{
    try {
        _runPhase();
    } catch (const Platform::Exception& exception) {
        // Both files are let go before the failure is shown, so nothing half-written is held while
        // it is reported.
        _srcFile.close();
        _discardDstFile();
        showExceptionAndFail(exception);
        // An exception thrown by the finish phase itself leaves phase and delay alone; one from an
        // earlier phase still gets its ending through endJobSteps.
        if (_phase < kPhaseFinish) {
            _phase = kPhaseFinish;
            _delay = stepDelay();
        }
    }
}

void SaveFileTask::_runPhase()
{
    switch (_phase) {
    case kPhaseBegin:
        beginJobSteps(_jobInfo->srcFilePath());
        _phase = kPhaseOpenFiles;
        break;
    case kPhaseOpenFiles:
        _openFiles();
        break;
    case kPhaseWriteHeader:
        _writeHeader();
        break;
    case kPhaseReadWrite:
        _readWrite();
        break;
    case kPhaseCloseFiles:
        _closeFiles();
        break;
    default:
        endJobSteps(_isCanceled);
        break;
    }
}

void SaveFileTask::_openFiles()
{
    _setStatusCaption(JobKeys::kStrJobStart);
    mParent.send(&TaskController::setCaption, BSLocalizedString(JobKeys::kStrSaveToFile),
                 TaskController::kCaptionTitle);
    const QString& path = _jobInfo->srcFilePath();
    Platform::OutsideFileFailure failure = Platform::OutsideFileFailure::None;
    if (!Platform::openOutsideFile(_srcFile, path, Platform::kDocumentRules, &failure))
        raise(JobKeys::kFileNotFound, JobKeys::kFmtFailToOpenFile, path);
    _dstFile = std::make_unique<Platform::SafeFile>(m_targetPath, kFileMode, Platform::SafeFile::LinkAtPath::Replace);
    QString reason;
    if (!_dstFile->open(&reason)) {
        Platform::Log::line(u"##### fail to create \"%1\" (%2)"_s.arg(Platform::Log::nameForLog(m_targetPath), reason));
        raise(JobKeys::kCantCreateFile, JobKeys::kFmtFailToCreateFile, m_targetPath);
    }
    // Measured once, after the open: the header states this length and the copy loop stops at it,
    // so bytes added to the document later are left out.
    _fileLength = quint64(_srcFile.size());
    m_copiedBytes = 0;
    setCurProgress(0, true);
    setWorkingMaximum(_fileLength);
    mParent.send(&TaskController::setProgressAnimation, false);
    mParent.send(&TaskController::setProgressIndeterminate, false);
    _setStatusCaption(JobKeys::kStrSaveRawData);
    _phase = kPhaseWriteHeader;
}

void SaveFileTask::_write(const QByteArray& bytes)
{
    if (!_dstFile->write(bytes))
        raise(JobKeys::kCantCreateFile, JobKeys::kFmtFailToCreateFile, m_targetPath);
}

void SaveFileTask::_writeHeader()
{
    const auto encoding = AppPreference::sharedInstance().stringEncodingForServer();
    // The options are encoded before headerRecords measures them, so the record's size counts
    // bytes in the server's encoding, not characters.
    _write(headerRecords(_fileLength, _jobInfo->buildPrintOptionChars(u"\t\t"_s, QString(), encoding)));
    _phase = kPhaseReadWrite;
}

void SaveFileTask::_readWrite()
{
    // Each step copies at most one block. The cap on what remains keeps m_copiedBytes from passing
    // _fileLength, so the unsigned subtraction cannot wrap.
    const qint64 wanted = std::min<qint64>(kBlockBytes, qint64(_fileLength - m_copiedBytes));
    const QByteArray block = _srcFile.read(wanted);
    // The header promised the length measured at the start; a document that got shorter since
    // cannot fill it.
    if (block.size() != wanted)
        raise(JobKeys::kFileNotFound, JobKeys::kFmtFailToOpenFile, _jobInfo->srcFilePath());
    _write(block);
    m_copiedBytes += quint64(block.size());
    // Only a block shorter than kBlockBytes ends the copy. Two and a half blocks take three steps;
    // exactly two blocks also take three, the third reading zero bytes, which equals wanted and so
    // is no error. An empty document ends in its first step.
    const bool last = block.size() < kBlockBytes;
    if (progressUpdateIsDue(last)) {
        setCurProgress(double(m_copiedBytes), true);
        mParent.send(&TaskController::setCaption,
                     Platform::cocoaFormat(u"%@/%@%@"_s, SizeToString(m_copiedBytes), SizeToString(_fileLength),
                                           BSLocalizedString(JobKeys::kStrSavedBytesSuffix)),
                     TaskController::kCaptionSize);
    }
    _delay = last ? stepDelay() : 0;
    if (last)
        _phase = kPhaseCloseFiles;
}

void SaveFileTask::_closeFiles()
{
    mParent.send(&TaskController::setProgressIndeterminate, true);
    mParent.send(&TaskController::setProgressAnimation, true);
    _setStatusCaption(JobKeys::kStrAttemptQuitJob);
    _srcFile.close();
    QString reason;
    if (!_dstFile->commit(&reason)) {
        // Dropped before raising, so the handler in doCalculationStep finds no output left to
        // discard.
        _dstFile.reset();
        Platform::Log::line(u"##### fail to create \"%1\" (%2)"_s.arg(Platform::Log::nameForLog(m_targetPath), reason));
        raise(JobKeys::kCantCreateFile, JobKeys::kFmtFailToCreateFile, m_targetPath);
    }
    _dstFile.reset();
    // Set only after a successful commit; from here on a cancel has to remove the file at the
    // target path itself.
    m_committed = true;
    _phase = kPhaseFinish;
}

void SaveFileTask::_discardDstFile()
{
    // There may be no output yet, when the source could not be opened, or none any more, after a
    // commit.
    if (_dstFile)
        _dstFile->discard();
    _dstFile.reset();
}

void SaveFileTask::_deleteDstFile()
{
    _discardDstFile();
    // Only a file this task has put in place is removed.
    if (m_committed && !QFile::remove(m_targetPath))
        Platform::Log::line(u"##### fail to delete "_s + Platform::Log::nameForLog(m_targetPath));
    m_committed = false;
}

void SaveFileTask::doCancel()
{
    _isCanceled = true;
    if (_phase >= kPhaseOpenFiles && _phase <= kPhaseReadWrite)
        _srcFile.close();
    // Includes the finish phase, so a cancel that comes after the commit still takes the finished
    // file away.
    if (_phase >= kPhaseOpenFiles)
        _deleteDstFile();
    // The remaining phases are skipped but not the ending: the finish phase still runs and passes
    // _isCanceled to endJobSteps. A task already finishing keeps its phase and delay.
    if (_phase <= kPhaseCloseFiles) {
        _phase = kPhaseFinish;
        _delay = stepDelay();
    }
}
