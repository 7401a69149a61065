#include "engine/desktop/file_pickers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>

#include "support/temp_folder.h"

namespace quorvane::engine::desktop {
namespace {

QUrl urlOf(const std::filesystem::path& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

TEST(FilePickers, AnswersTheChosenFilesInOrderAndNothingOnCancel) {
  test::TempFolder folder;
  const auto one = folder.path() / "一.txt";
  test::writeFile(one, "12345");
  test::writeFile(folder.path() / "b.bin", "");
  const auto gone = folder.path() / "gone";

  std::vector<QVariant> answers;
  const auto record = [&answers](QVariant answer) { answers.push_back(std::move(answer)); };
  PickerOutcome(true, record).accept({urlOf(one), urlOf(folder.path() / "b.bin"), urlOf(gone)});
  PickerOutcome(false, record).accept({urlOf(one)});
  PickerOutcome(true, record).reject();
  PickerOutcome(false, record).reject();
  { PickerOutcome unanswered(false, record); }

  ASSERT_EQ(answers.size(), 5u);
  const QVariantList three = answers[0].toList();
  ASSERT_EQ(three.size(), 3);
  const QVariantMap first = three[0].toMap();
  EXPECT_EQ(first.value("path").toString().toStdString(), one.string());
  EXPECT_EQ(first.value("name").toString(), QString::fromUtf8("一.txt"));
  EXPECT_EQ(first.value("size").toLongLong(), 5);
  EXPECT_EQ(three[1].toMap().value("name"), "b.bin");
  EXPECT_EQ(three[2].toMap().value("size").toLongLong(), 0);
  EXPECT_EQ(answers[1].toMap(), first);
  EXPECT_EQ(answers[2], QVariant(QVariantList()));
  EXPECT_FALSE(answers[3].isValid());
  EXPECT_FALSE(answers[4].isValid());
}

TEST(FilePickers, OpensTheDesktopDialogAndAnswersWhenItIsCancelled) {
  QQmlEngine qml;
  QQuickWindow window;
  for (const bool several : {false, true}) {
    int count = 0;
    QVariant answer = QStringLiteral("unanswered");
    QPointer<QObject> dialog = pickFiles(qml, &window, several, [&](QVariant given) {
      ++count;
      answer = std::move(given);
    });
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(count, 0);
    QMetaObject::invokeMethod(dialog, "reject");
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(answer, several ? QVariant(QVariantList()) : QVariant());
    EXPECT_EQ(dialog, nullptr);
  }
}

}  // namespace
}  // namespace quorvane::engine::desktop
