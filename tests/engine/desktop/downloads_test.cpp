#include "engine/desktop/downloads.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace quorvane::engine::desktop {
namespace {

TEST(Downloads, NamesCannotLeadOutOfTheFolder) {
  const struct {
    const char* given;
    const char* name;
  } cases[] = {
      {"report.pdf", "report.pdf"}, {"a/b.txt", "b.txt"},      {"/etc/passwd", "passwd"},
      {"folder/", "folder"},        {".", "download.bin"},     {"..", "download.bin"},
      {"a/..", "download.bin"},     {"../..", "download.bin"}, {"", "download.bin"},
      {"/", "download.bin"},        {"..data", "..data"},      {"报告.docx", "报告.docx"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(downloadName(QString::fromUtf8(c.given)), QString::fromUtf8(c.name)) << c.given;
}

TEST(Downloads, CopiesBesideWhatIsThereAndKeepsIt) {
  test::TempFolder folder;
  const auto source = folder.path() / "source.txt";
  test::writeFile(source, "new");
  const auto downloads = folder.path() / "Downloads";
  const QString src = QString::fromStdString(source.string());
  const QString into = QString::fromStdString(downloads.string());

  EXPECT_EQ(saveIntoFolder(src, "a/b.tar.gz", into).toStdString(), (downloads / "b.tar.gz").string());
  test::writeFile(downloads / "keep.txt", "old");
  EXPECT_EQ(saveIntoFolder(src, "keep.txt", into).toStdString(), (downloads / "keep (1).txt").string());
  EXPECT_EQ(saveIntoFolder(src, "keep.txt", into).toStdString(), (downloads / "keep (2).txt").string());
  EXPECT_EQ(test::readFile(downloads / "keep.txt"), "old");
  EXPECT_EQ(test::readFile(downloads / "keep (2).txt"), "new");

  // The parent of the folder is never the destination.
  EXPECT_EQ(saveIntoFolder(src, "..", into).toStdString(), (downloads / "download.bin").string());
  EXPECT_EQ(test::readFile(folder.path() / "source.txt"), "new");

  EXPECT_EQ(saveIntoFolder(src + ".missing", "x", into), src + ".missing");
}

}  // namespace
}  // namespace quorvane::engine::desktop
