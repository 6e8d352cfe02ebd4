#pragma once
// One entry of the catalogue of downloadable blackboard templates that the maker's
// server publishes per tablet app: type id, revision, where its template.xml and its
// thumbnail lie, and whether the type is in the local store with files of this entry.
//
// Id, revision and URLs never change after creation, so any thread may read them;
// Downloaded is written by the update check and the downloader while pages read it.

#include <QString>
#include <atomic>
#include <vector>

class TTmplCacheItem {
public:
    TTmplCacheItem(int id, int revision, const QString& xmlUrl, const QString& thumbsUrl);
    TTmplCacheItem(const TTmplCacheItem&) = delete;
    TTmplCacheItem& operator=(const TTmplCacheItem&) = delete;

    int Id() const { return FId; }
    int Revision() const { return FRevision; }
    const QString& XmlUrl() const { return FXmlUrl; }
    const QString& ThumbsUrl() const { return FThumbsUrl; }
    bool Downloaded() const { return FDownloaded.load(); }
    void SetDownloaded(bool value) { FDownloaded.store(value); }

    // XmlUrl up to and including its last "/"; empty when it has none.
    QString BaseUrl() const;
    // XmlUrl up to and including the first "/" after "://" (scheme and host); empty
    // when there is no "://" or no "/" after it.
    QString ServerUrl() const;
    // The full URL of an image named in the template.xml: a bare file name lies next
    // to the template.xml, a path is taken from the server root, and a URL with its
    // own scheme stands as it is.
    QString ExpandRelatedUrl(const QString& url) const;

private:
    const int FId;
    const int FRevision;
    const QString FXmlUrl;
    const QString FThumbsUrl;
    std::atomic<bool> FDownloaded{false};
};

// Entries of a catalogue (not owned: they live as long as their catalogue).
using TTmplCacheItemArray = std::vector<TTmplCacheItem*>;
