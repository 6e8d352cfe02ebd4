#pragma once
// The copy-data hand-over between two processes of the program, over the local
// socket of platform/HandOver. A copy-data block is 1024 bytes, zero-filled, holding
// the text in UTF-16LE with its terminating zero (at most 511 characters); the
// receiving window answers 1. An empty block only activates the receiving window. A
// notice block (a marker and UTF-8 text, always shorter than a copy-data block)
// carries a line for the receiving instance's log.

#include "platform/Exception.h"

#include <QByteArray>
#include <QString>

TC_DECLARE_EXCEPTION(EOqCopyDataError, Exception);

constexpr int kCopyDataBlockSize = 1024;
constexpr int kCopyDataMaxChars = kCopyDataBlockSize / 2 - 1;

// The block for text; raises EOqCopyDataError when the text does not fit (it is
// never cut).
QByteArray EncodeCopyDataBlock(const QString& text);
// The text of a block up to its first zero character (or its end); a block of odd
// length loses its last byte.
QString DecodeCopyDataBlock(const QByteArray& block);

// Sends text to the window taking hand-overs under target and returns its answer,
// 0 when nobody answered within timeoutMs. Every failure raises EOqCopyDataError.
int CopyDataToHWnd(const QString& target, const QString& text, int timeoutMs);
// Asks the window taking hand-overs under target to restore and raise itself;
// false when nobody listens or answers.
bool ActivateHandOverTarget(const QString& target, int timeoutMs);

// A notice for the receiving instance's log; the text is cut to 400 bytes.
QByteArray EncodeHandOverNotice(const QString& text);
// Whether block is a notice; text then receives it.
bool DecodeHandOverNotice(const QByteArray& block, QString& text);
// Sends a notice to the window taking hand-overs under target; false when nobody
// listens or answers. Never raises.
bool SendHandOverNotice(const QString& target, const QString& text, int timeoutMs);
