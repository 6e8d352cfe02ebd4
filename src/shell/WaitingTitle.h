#pragma once
// The progress overlay's title while a job stands waiting for something outside the
// program: the job's own title and below it one line that says what the job waits for.
// Every job that can stand still says so through these, so the overlay tells every
// kind of wait the same way.

#include <QString>

// The HTTP client waits to retry: it reconnects, with the number of the retry (1 to 4).
QString ReconnectingTitle(const QString& title, int retry);
// A command of the album product has printed nothing for a while: the program waits
// for the album product to answer.
QString AlbumProductWaitingTitle(const QString& title);
