// The Qt backend's checks need a QApplication; offscreen, so no display is needed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QString>

namespace {

QtMessageHandler qtDefault = nullptr;

// The offscreen platform says this of every dialog it shows; it tells nothing here.
void DropOffscreenNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.contains(QLatin1String("does not support propagateSizeHints"))) return;
  qtDefault(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  qtDefault = qInstallMessageHandler(DropOffscreenNoise);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
