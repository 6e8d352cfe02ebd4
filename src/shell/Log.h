#pragma once
// The program's log: one UTF-16LE file per run of the first instance in the per-user
// "Log" folder, callable from every thread, before it is opened and after it is
// closed (then lines are dropped).

#include <QString>
#include <exception>

class Exception;

// Opens the log in folder (file name from the start time when name is empty),
// deleting the oldest "*.log" files until 14 remain. A missing folder or a file that
// cannot be created leaves the program without a log; returns whether a log is open.
bool OpenLogFile(const QString& folder, const QString& name = QString());
void CloseLogFile();
// Path of the open log file, empty without one.
QString LogFilePath();
void RotateLogFiles(const QString& folder);

void WriteLogLine(const QString& text);
// At most the first maxChars characters of a long text for a log line, with the length
// of the whole; a shorter text as it is.
QString LogHead(const QString& text, qsizetype maxChars = 2000);
void WriteLog(const QString& tag, const QString& text);
void WriteLogTagged(const QString& tag, const QString& text);
void WriteLogException(const QString& where, const Exception& e);
void WriteLogFailed(const QString& what, const Exception& e);
// For std::exception and unknown exceptions caught at the outer edges.
void WriteLogException(const QString& where, const QString& className, const QString& message);
void WriteLogFailed(const QString& what, const QString& className, const QString& message);
// For whatever was caught by catch (...), named as DescribeException (platform/Exception.h)
// names it.
void WriteLogException(const QString& where, std::exception_ptr error);
void WriteLogFailed(const QString& what, std::exception_ptr error);
// The class name and message of whatever was caught, named the same way.
void DescribeException(std::exception_ptr error, QString& className, QString& message);

// For a process that keeps no log of its own (a second start): appends one line to
// the newest "*.log" file in folder, the running first instance's log. Creates
// nothing; false when there is no such file or it cannot be written.
bool AppendToLatestLog(const QString& folder, const QString& tag, const QString& text);

// The command line written into the START banner (set once by the program block).
void SetLogCommandLine(const QString& commandLine);
