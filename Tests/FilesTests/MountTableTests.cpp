// The system's mount table read from a mountinfo text and a /sys device tree made for the test.

#include "Support/TemporaryFolder.hpp"
#include "Platform/Files/SystemMountTable.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace orvane {
namespace {

namespace fs = std::filesystem;

class SystemMountTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        write(root_.path() / "mountinfo",
              "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
              "25 22 0:22 / /dev/shm rw,nosuid,nodev shared:3 - tmpfs tmpfs rw\n"
              "30 22 8:1 / /mnt/data rw,relatime shared:9 - ext4 /dev/sda1 rw\n"
              "31 22 8:17 / /media/ana/MY\\040STICK rw,nosuid,nodev shared:10 - vfat /dev/sdb1 rw\n"
              "32 22 8:33 / /media/ana/BACKUP rw,nosuid,nodev shared:11 master:2 - ext4 /dev/sdc1 rw\n"
              "33 22 0:40 / /srv rw,relatime shared:12 - btrfs /dev/sdb2 rw\n"
              "34 30 0:41 / /mnt/data/cache rw - tmpfs tmpfs rw\n"
              "35 30 0:42 / /mnt/data/cache rw - ext4 /dev/sda1 rw\n"
              // Only space, tab, line break and backslash are escaped: other white space stands as it is.
              "36 22 8:17 / /media/ana/V\vSTICK rw,nosuid shared:13 - vfat /dev/sdb1 rw\n"
              "37 22 8:17 / /media/ana/CR\rLF\f rw - vfat /dev/sdb1 rw\n"
              "38 22 8:1 / /mnt/tab\\011new\\012line\\134 rw - ext4 /dev/sda1 rw\n"
              "39 22 0:43 / /mnt/remote rw shared:14 - fuse.my\\040fs ana@host:/x\\040y rw\n");
        // An internal NVMe disk, a SATA disk, a USB stick that says it is removable, and a USB disk that
        // says it is fixed.
        disk("pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1", "0", {{"nvme0n1p2", "259:2"}});
        disk("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", "0", {{"sda1", "8:1"}});
        disk("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb", "1",
             {{"sdb1", "8:17"}, {"sdb2", "8:18"}});
        disk("pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0/block/sdc", "0", {{"sdc1", "8:33"}});
    }

    static void write(const fs::path& file, const std::string& text)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // A disk under /sys/devices with its partitions, each linked from /sys/dev/block and /sys/class/block
    // as the kernel links them.
    void disk(const std::string& at, const std::string& removable,
              const std::vector<std::pair<std::string, std::string>>& partitions)
    {
        const fs::path sys = root_.path() / "sys";
        const fs::path folder = sys / "devices" / at;
        write(folder / "removable", removable + "\n");
        for (const auto& [name, number] : partitions) {
            write(folder / name / "partition", "1\n");
            fs::create_directories(sys / "dev/block");
            fs::create_directories(sys / "class/block");
            fs::create_symlink(folder / name, sys / "dev/block" / number);
            fs::create_symlink(folder / name, sys / "class/block" / name);
        }
    }

    SystemMountTable table() const { return SystemMountTable(root_.path() / "mountinfo", root_.path() / "sys"); }

    TemporaryFolder root_{"orvane-mounts"};
};

TEST_F(SystemMountTableTest, FindsTheMountThatHoldsAPathAndWhetherItsDriveIsRemovable)
{
    struct Case {
        const char* path;
        std::optional<Mount> expected;
    };
    const Case cases[] = {
        {"/home/ana/bin/orvane-dazav", Mount{"/", "ext4", false}},
        {"/dev/shm/orvane-dazav", Mount{"/dev/shm", "tmpfs", false}},
        {"/mnt/data/orvane-dazav", Mount{"/mnt/data", "ext4", false}},
        {"/mnt/database/orvane-dazav", Mount{"/", "ext4", false}}, // a look-alike of /mnt/data
        {"/media/ana/MY STICK/orvane-dazav", Mount{"/media/ana/MY STICK", "vfat", true}},
        {"/media/ana/BACKUP/orvane-dazav", Mount{"/media/ana/BACKUP", "ext4", true}}, // fixed, but on USB
        {"/srv/orvane-dazav", Mount{"/srv", "btrfs", true}},                      // no number: found by its source
        {"/mnt/data/cache/orvane-dazav", Mount{"/mnt/data/cache", "ext4", false}}, // the later mount hides the first
        {"/media/ana/V\vSTICK/orvane-dazav", Mount{"/media/ana/V\vSTICK", "vfat", true}},
        {"/media/ana/CR\rLF\f/orvane-dazav", Mount{"/media/ana/CR\rLF\f", "vfat", true}},
        {"/media/ana/V/orvane-dazav", Mount{"/", "ext4", false}}, // the start of a name is no mount point
        {"/mnt/tab\tnew\nline\\/orvane-dazav", Mount{"/mnt/tab\tnew\nline\\", "ext4", false}},
        {"/mnt/remote/orvane-dazav", Mount{"/mnt/remote", "fuse.my fs", false}},
    };
    auto mounts = table();
    for (const auto& c : cases)
        EXPECT_EQ(mounts.mountOf(c.path), c.expected) << c.path;
}

TEST_F(SystemMountTableTest, AnUnreadableTableOrDeviceTreeAnswersWhatItCan)
{
    SystemMountTable missing(root_.path() / "absent", root_.path() / "sys");
    EXPECT_EQ(missing.mountOf("/home/ana/x"), std::nullopt);
    SystemMountTable noSys(root_.path() / "mountinfo", root_.path() / "absent");
    EXPECT_EQ(noSys.mountOf("/media/ana/MY STICK/x"), (Mount{"/media/ana/MY STICK", "vfat", false}));
}

} // namespace
} // namespace orvane
