/*
 * Turns an image name into a bitmap: a load makes sure the compiled-in files are registered, looks
 * in a shared cache, checks the name, then renders the SVG and stores the result. One mutex guards
 * the cache and is released while rendering, so a slow image does not hold up lookups of others.
 */
#include "shell/ArtResources.h"

#include "shell/Log.h"

#include <QDir>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <mutex>

// Stays outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside one.
static void InitArtResources()
{
    // The images are compiled into this static library; the linker keeps them only
    // when something names their initialiser.
    Q_INIT_RESOURCE(art);
}

namespace {

QString ArtPath(const QString& name) { return QStringLiteral(":/art/%1.svg").arg(name); }

std::once_flag gInitOnce;
std::mutex gCacheLock;
QHash<QString, QImage> gCache;

void EnsureInit() { std::call_once(gInitOnce, InitArtResources); }

}  // namespace

bool HasArtResource(const QString& name)
{
    EnsureInit();
    // Names are upper-case letters, digits and underscores; nothing else reaches a path.
    static const QRegularExpression valid(QStringLiteral("^[A-Z0-9_]+$"));
    return valid.match(name).hasMatch() && QFile::exists(ArtPath(name));
}

QImage LoadPngResource(const QString& name)
{
    EnsureInit();
    {
        std::lock_guard<std::mutex> lock(gCacheLock);
        const auto it = gCache.constFind(name);
        if (it != gCache.constEnd())
            return *it;
    }
    if (!HasArtResource(name))
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
    QSvgRenderer renderer(ArtPath(name));
    if (!renderer.isValid())
        throw EResNotFound(QStringLiteral("Resource %1 is not a valid image").arg(name));
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without the fill, garbage would show wherever the SVG
    // draws nothing.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    // Two threads that miss the same name both render it; the later insert replaces an equal
    // image, so the race costs time but not correctness.
    std::lock_guard<std::mutex> lock(gCacheLock);
    gCache.insert(name, image);
    return image;
}

QStringList ArtResourceNames()
{
    EnsureInit();
    QStringList names;
    // Dropping the four characters of ".svg" turns "BTN_YES.svg" into "BTN_YES", the form
    // LoadPngResource takes.
    for (const QString& file : QDir(QStringLiteral(":/art")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        names << file.chopped(4);
    return names;
}

QImage LoadPngResourceOrNull(const QString& name, const QString& logTag)
{
    try {
        return LoadPngResource(name);
    } catch (const Exception& e) {
        WriteLogException(logTag, e);
        return QImage();
    }
}
