/*
 * Checks how command line arguments become a start-up device and event, and how texts about that
 * device are then looked up. Each test hands a full argument list, program name first, to
 * Initialize and reads the getters. The lookup is tried against two sources: a key in the machine
 * hive of the registry, and a connected tablet whose id is itself the device argument.
 */
#include "shell/BootParams.h"

#include "platform/Registry.h"
#include "support/FolderTablet.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

// Which AutoPlay arguments count: both must be there; the later of a kind wins; the
// prefixes are case-sensitive and must start the argument.
TEST(BootParamsTest, AutoPlayArguments)
{
    TTestDataRoot root;
    // In the fourth row the later, empty /StiEvent: replaces e, so the event counts as missing and
    // device b is dropped with it. In the last row the first argument is skipped as the program
    // name, which leaves an event without a device.
    const struct {
        QStringList Args;
        QString Device;
        QString Event;
    } cases[] = {
        {{"prog", "/StiDevice:{6BDD}\\0001", "/StiEvent:{A5D2}"}, "{6BDD}\\0001", "{A5D2}"},
        {{"prog", "/StiDevice:a", "/StiDevice:b"}, "", ""},
        {{"prog", "/StiEvent:e"}, "", ""},
        {{"prog", "/StiDevice:a", "/StiEvent:e", "/StiDevice:b", "/StiEvent:"}, "", ""},
        {{"prog", "/StiDevice:a", "/StiEvent:e", "/StiDevice:b"}, "b", "e"},
        {{"prog", "/stidevice:a", "/stievent:e"}, "", ""},
        {{"prog", " /StiDevice:a", "/StiEvent:e"}, "", ""},
        {{"/StiDevice:a", "/StiEvent:e"}, "", ""},
    };
    for (const auto& c : cases) {
        TBootParams params;
        params.Initialize(c.Args);
        EXPECT_EQ(params.StiDevice(), c.Device) << c.Args.join(u' ').toStdString();
        EXPECT_EQ(params.StiEvent(), c.Event) << c.Args.join(u' ').toStdString();
    }
}

TEST(BootParamsTest, DeviceDataFromTheMachineStore)
{
    TTestDataRoot root;
    const QString device = QStringLiteral("{EEC5AD98-8080-425F-922A-DABF3DE3F69A}\\0003");
    {
        TRegistry reg(THive::LocalMachine);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("SYSTEM\\ControlSet001\\Control\\Class\\") + device, true));
        reg.WriteString(QStringLiteral("FriendlyName"), QStringLiteral("タブレット"));
        // Opened relative to the current key, so it lies below the device's key. The leading
        // backslash in the next OpenKey starts again from the root of the hive.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("DeviceData"), true));
        reg.WriteString(QStringLiteral("WpdDevicePnPID"), QStringLiteral("\\\\?\\usb#vid_04e8&pid_6860#r58m"));
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SYSTEM\\ControlSet001\\Control\\Class\\other"), true));
        reg.WriteInteger(QStringLiteral("FriendlyName"), 5);
    }
    TBootParams params;
    params.Initialize({"prog", QStringLiteral("/StiDevice:") + device, "/StiEvent:{1}"});
    EXPECT_EQ(params.DeviceFriendlyName(), QStringLiteral("タブレット"));
    EXPECT_EQ(params.DevicePnpId(), QStringLiteral("\\\\?\\usb#vid_04e8&pid_6860#r58m"));

    // A missing key or a value of another type gives empty texts, silently.
    for (const QString& other : {QStringLiteral("missing"), QStringLiteral("other")}) {
        TBootParams none;
        none.Initialize({"prog", QStringLiteral("/StiDevice:") + other, "/StiEvent:{1}"});
        EXPECT_EQ(none.StiDevice(), other);
        EXPECT_EQ(none.DeviceFriendlyName(), QString());
        EXPECT_EQ(none.DevicePnpId(), QString());
    }
}

TEST(BootParamsTest, DeviceNamedByTheDesktop)
{
    TTestDataRoot root;
    TFolderTablets tablets;
    // Both names are given, and the friendly one is expected to win over the model.
    const QString id = tablets.Connect(QStringLiteral("t"), R"({"model": "Apple iPad", "friendlyName": "現場のiPad"})");
    TBootParams params;
    params.Initialize({"prog", QStringLiteral("/StiDevice:") + id, "/StiEvent:x-content/image-dcf"});
    EXPECT_EQ(params.DevicePnpId(), id);
    EXPECT_EQ(params.DeviceFriendlyName(), QStringLiteral("現場のiPad"));

    TBootParams gone;
    gone.Initialize({"prog", "/StiDevice:folder#other", "/StiEvent:x-content/image-dcf"});
    // The device argument is kept as given even when no connected tablet has that id; only the
    // looked-up texts stay empty.
    EXPECT_EQ(gone.StiDevice(), QStringLiteral("folder#other"));
    EXPECT_EQ(gone.DevicePnpId(), QString());
    EXPECT_EQ(gone.DeviceFriendlyName(), QString());
}
