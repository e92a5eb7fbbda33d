#pragma once

#include "FernQuill/Jobs/TaskObject.h"
#include "Platform/SafeFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

// Writes one queued job into a job file (".jbf") instead of sending it: little-endian records of
// a fixed header text, the job's print-option text and the document's bytes. The target path is
// chosen on the main thread before the task starts (chooseSaveFile). The file is written under a
// temporary name beside the target and takes the target's name only when it is complete; an
// abort or a failure leaves no file of this task behind. A link at the chosen path is replaced
// by the job file, never written through.
//
// Phases: 0 start, 1 open the files, 2 the headers, 3 one block of the document a step,
// 4 close and commit, 5 end.
class SaveFileTask : public TaskObject {
public:
    // Record tags.
    static constexpr quint32 kTagFileType = 10008;
    static constexpr quint32 kTagIdentity = 10001;
    static constexpr quint32 kTagPrintOption = 10007;
    static constexpr quint32 kTagDocument = 10005;
    static constexpr quint32 kFormatVersion = 0x1000;
    // Documents longer than this get the file-type record and long-form headers.
    static constexpr quint64 kMaxShortFormLength = 2'147'483'647;
    static constexpr qint64 kBlockBytes = 4096;

    SaveFileTask();
    ~SaveFileTask() override;

    // Main thread: asks for the target of the document's job file with a save panel. true keeps
    // the chosen path for the next job-file task; false when the user cancelled.
    static bool chooseSaveFile(const QString& srcFilePath);
    // The name the panel proposes: "<display name>_<yyMMddHHmmss>.jbf", local time.
    static QString proposedFileName(const QString& srcFilePath);

    // Everything before the document's bytes, for a document of that length.
    static QByteArray headerRecords(quint64 documentLength, const QByteArray& optionText);
    // One short-form (12 bytes) or long-form (24 bytes) record header.
    static void _writeFFVer32AsLittle(QByteArray& out, quint32 tag, quint32 size);
    static void _writeFFVer64AsLittle(QByteArray& out, quint32 tag, quint64 size);

    void initForParent(const Platform::TaskChannel<TaskController>& parent, int tag) override;
    void doSetJob(const taskInfo* job) override;
    void doCalculationStep() override;
    double delayBetweenSteps() override { return _delay; }
    void doCancel() override;

private:
    void _runPhase();
    void _openFiles();
    void _writeHeader();
    void _readWrite();
    void _closeFiles();
    void _deleteDstFile();
    void _discardDstFile();
    void _setStatusCaption(const QString& key) { setStatusCaption(key); }
    void _write(const QByteArray& bytes);

    const taskInfo* _jobInfo = nullptr;
    QFile _srcFile;
    std::unique_ptr<Platform::SafeFile> _dstFile;
    quint64 _fileLength = 0;
    int _phase = 0;
    double _delay = stepDelay();
    bool _isCanceled = false;
    QString m_targetPath;
    quint64 m_copiedBytes = 0;
    // The complete file has replaced whatever was at the target path.
    bool m_committed = false;
};
