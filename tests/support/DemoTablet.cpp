/*
 * Lays out a tablet's storage as plain files: a device description and a camera roll, and returns
 * the device's id. The rows of the table and the two burst photos go through writeShot, which
 * builds the photo info, encodes it and has PhotoJpeg() make the image around it. The running
 * number n ties a photo to its file name, its variant and its special layout, so the order of the
 * calls matters. The files from IMG_0101 on are written one by one, each a different case beside
 * the regular photos.
 */
#include "support/DemoTablet.h"

#include "support/PhotoInfoEncoder.h"
#include "support/PhotoJpeg.h"

#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>

namespace {

// Opening a file does not create its folders, so they are made first. Truncating lets a second run
// over the same root replace the earlier files.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Texts are UTF-8 bytes and pass through QString::fromUtf8() on use. Day, hour and minute fall in
// April 2024, and the second comes from the running number.
struct TShot {
    const char* Kouji;
    const char* KoujiId;
    const char* Album;  // empty: no album field
    const char* Station;
    int Day;
    int Hour;
    int Minute;
};

// Larger than either photo of the burst: padded to it, both have this size.
constexpr qsizetype kBurstPhotoSize = 256 * 1024;

}  // namespace

QString WriteDemoTablet(const QString& tabletRoot)
{
    const QString device = tabletRoot + QStringLiteral("/ipad");
    Write(device + QStringLiteral("/device.json"),
          QStringLiteral(R"({"model": "Apple iPad", "serial": "DMPXK0Q1HP", "friendlyName": "現場のiPad",)"
                         R"( "storages": [{"id": "internal", "type": 3}]})")
              .toUtf8());
    // The folder "internal" matches the storage id in device.json, so the two have to change
    // together.
    const QString roll = device + QStringLiteral("/internal/DCIM/100APPLE/");

    static const TShot shots[] = {
        {"県道一号線道路改良工事", "K-2024-001", "舗装工", "No.12+5.0", 8, 9, 12},
        {"県道一号線道路改良工事", "K-2024-001", "舗装工", "No.12+15.0", 8, 9, 40},
        {"県道一号線道路改良工事", "K-2024-001", "舗装工", "No.13", 8, 10, 5},
        {"県道一号線道路改良工事", "K-2024-001", "排水構造物工", "No.14+2.5", 9, 13, 20},
        {"県道一号線道路改良工事", "K-2024-001", "排水構造物工", "No.15", 9, 14, 0},
        {"県道一号線道路改良工事", "K-2024-001", "", "全景", 9, 16, 30},
        {"一級河川桜川護岸工事", "K-2024-017", "護岸工", "左岸 No.3", 10, 9, 15},
        {"一級河川桜川護岸工事", "K-2024-017", "護岸工", "左岸 No.4", 10, 9, 50},
        {"一級河川桜川護岸工事", "K-2024-017", "根固め工", "右岸 No.2", 11, 11, 5},
    };
    // Captured by reference and raised at the end of each call: the nine rows get 1 to 9 and the
    // burst 10 and 11.
    int n = 1;
    // One photo of the blackboard app, padded to padTo bytes (0: as it comes).
    const auto writeShot = [&](const char* kouji, const char* koujiId, const char* album, const char* station,
                               TDateTime shot, qsizetype padTo) {
        TPhotoInfo info = TPhotoInfo::Of(QString::fromUtf8(kouji), QString::fromUtf8(album), QString::fromUtf8(koujiId));
        // The station replaces the value of the last field that TPhotoInfo::Of() sets up, so this
        // depends on the order of its fields and needs at least one.
        info.Fields[info.Fields.size() - 1].Value = QString::fromUtf8(station);
        // A row without an album, such as "全景", gets "一般" here while its album field stays empty.
        info.OrganizeInfo = {{QStringLiteral("kousyu"), QString::fromUtf8(*album ? album : "一般")},
                             {QStringLiteral("pictureTitle"), QString::fromUtf8(station)}};
        TPhotoJpegOptions options;
        options.Size = QSize(800, 600);
        options.Blackboard = {QStringLiteral("工事名 ") + QString::fromUtf8(kouji), QStringLiteral("工種 ") + QString::fromUtf8(album),
                              QStringLiteral("測点 ") + QString::fromUtf8(station)};
        options.Variant = n;
        // Two layouts of other camera apps: XMP before EXIF, a GPS directory of GPSVersionID alone;
        // and the tablet's GPS directory behind LensModel with its pointer past the end.
        options.XmpFirst = n == 2;
        // Numbers 2, 5 and 7 are the rows "No.12+15.0", "No.15" and "左岸 No.3". A row inserted
        // before them would move these layouts to other photos.
        options.GpsVersionOnly = n == 5;
        options.GpsPointerPastEnd = n == 7;
        options.PadTo = padTo;
        // Pads the number to four digits, so 7 gives IMG_0007.JPG.
        Write(roll + QStringLiteral("IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0')),
              PhotoJpeg(EncodePhotoInfo(PhotoInfoXml(info)), shot, options));
        ++n;
    };
    // n is read before the call raises it, so the first row is shot at 09:12:01 and the seventh at
    // 09:15:07. As a seconds value it has to stay below 60.
    for (const TShot& s : shots)
        writeShot(s.Kouji, s.KoujiId, s.Album, s.Station, EncodeDateTime(2024, 4, s.Day, s.Hour, s.Minute, n, 0), 0);
    // Two photos of one second and of one size (the camera's burst): one connect hash
    // for both, which the album product can hold only once.
    for (const char* station : {"No.13+10.0", "No.13+10.5"})
        writeShot("県道一号線道路改良工事", "K-2024-001", "舗装工", station, EncodeDateTime(2024, 4, 8, 10, 30, 12, 0),
                  kBurstPhotoSize);

    // The rest of a camera roll.
    TPhotoJpegOptions plain;
    plain.Size = QSize(640, 480);
    const TDateTime shot = EncodeDateTime(2024, 4, 12, 12, 0, 0, 0);
    Write(roll + QStringLiteral("IMG_0101.JPG"), [&] {
        TPhotoJpegOptions o = plain;
        // Without EXIF the file carries no shooting time there, so the 0 passed as the time does
        // not matter.
        o.NoExif = true;
        return PhotoJpeg(QString(), 0, o);
    }());
    // An ordinary camera photo: it has a shooting time but no photo info.
    Write(roll + QStringLiteral("IMG_0102.JPG"), PhotoJpeg(QString(), shot, plain));
    // Carries photo info without a blackboard, under the longer lower-case extension and with the
    // same shooting time as IMG_0102.
    Write(roll + QStringLiteral("IMG_0103.jpeg"),
          PhotoJpeg(EncodePhotoInfo(PhotoInfoXml(TPhotoInfo::Of(QStringLiteral("県道一号線道路改良工事"), QStringLiteral("舗装工"),
                                                                QStringLiteral("K-2024-001")))),
                    shot, plain));
    // The image is saved to memory because Write() takes bytes, and the buffer has to be open for
    // writing before the save.
    Write(roll + QStringLiteral("IMG_0104.PNG"), [] {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor(90, 140, 200));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }());
    TPhotoInfo asBuilt = TPhotoInfo::Of(QStringLiteral("県道一号線道路改良工事"), QStringLiteral("出来形管理"), QStringLiteral("K-2024-001"));
    // An empty AppId sets this info apart from that of the other photos, which keep what Of()
    // gives them.
    asBuilt.AppId.clear();
    TPhotoJpegOptions measured = plain;
    measured.Blackboard = {QStringLiteral("出来形 幅員 W=7.50m")};
    // TDateTime counts in days, so 1.0 / 24 adds an hour and the photo is shot at 13:00.
    Write(roll + QStringLiteral("IMG_0105.JPG"), PhotoJpeg(EncodePhotoInfo(PhotoInfoXml(asBuilt)), shot + 1.0 / 24, measured));
    // The part after "#" is the device folder's name from the top of this function and has to
    // change with it.
    return QStringLiteral("folder#ipad");
}
