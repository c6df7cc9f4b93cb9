// The clip viewers over the sample database. The text viewer: an empty clip, a zero byte ending the text,
// UTF-8 text, a clip that reads short and one too large to trust with an allocation, each with its message or
// none (a short read, which the run time gives for no clip a test can make, is not among them); Return closing through "Close" and F1 or "Help" opening its page. The image viewer: the sample's
// 64 x 64 planks at the size the picture asks for, a 512 x 256 picture in a square preview that widening alone
// leaves as it was, rows the right way up, and the pictures it cannot show (an unknown type, a truncated PNG,
// one past the image library's pixel limit), each with its box and not loaded.
#include <QtGui/QPixmap>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "clip/clip_image_dlg_impl.h"
#include "clip/clip_text_dlg_impl.h"
#include "clip_viewer_support.h"
#include "dialog_support.h"

namespace JDataTest {
namespace {

class ClipViewers : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
  }

  template <class Widget>
  static Widget& part(QWidget& dialog, const char* name) {
    auto* found = dialog.findChild<Widget*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }

  size_t questionsAsked() const { return prompter_->questions().size(); }

  // A picture whose top half is red and bottom half blue.
  static QImage halves(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 255));
    for (int y = 0; y < height / 2; ++y) {
      for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    }
    return image;
  }

  J::Database database_;
};

TEST_F(ClipViewers, TheTextViewerShowsTheTextUpToAZeroByteOrSaysWhyItCannot) {
  const J::Clip oversized = clipOf(database_, "HUGE", "text/plain", {});
  unsigned int done = 0;
  ASSERT_EQ(J::Clip(oversized).write(J::Clip::kMostStreamBytes, "x", 1, done), 0u);
  ASSERT_GT(oversized.size(), J::Clip::kMostStreamBytes);
  struct Case {
    const char* what;
    J::Clip clip;
    QString text;
    QString mime;
    QString message;
  } cases[] = {
      {"empty", clipOf(database_, "EMPTY", "text/plain", {}), "", "text/plain", ""},
      {"a zero byte", clipOf(database_, "ZERO", "text/x-note", QByteArray("abc\0def", 7)), "abc", "text/x-note", ""},
      {"UTF-8", clipOf(database_, "UTF", "text/plain", "Gr\xC3\xBC\xC3\x9F" "e"), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e"),
       "text/plain", ""},
      {"past the stream limit", oversized, "", "", "Can't read clip / Failed to allocate temporary space for clip"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.clip.valid()) << c.what;
    const size_t asked = questionsAsked();
    JEditor::ClipTextDlgImpl viewer(c.clip, nullptr, "ClipTextDlgImpl", true, {});
    auto& contents = part<QPlainTextEdit>(viewer, "teContents_");
    EXPECT_EQ(contents.toPlainText(), c.text) << c.what;
    EXPECT_EQ(part<QLineEdit>(viewer, "edtMime_").text(), c.mime) << c.what;
    if (c.message.isEmpty()) {
      EXPECT_EQ(questionsAsked(), asked) << c.what;
      EXPECT_TRUE(contents.isReadOnly());
      EXPECT_EQ(contents.font().pointSize(), 8);
      EXPECT_TRUE(QFontInfo(contents.font()).fixedPitch()) << c.what;
    } else {
      EXPECT_EQ(questionsAsked(), asked + 1) << c.what;
      EXPECT_EQ(lastMessage(), c.message) << c.what;
    }
    EXPECT_EQ(viewer.windowTitle(), "Clip " + nameOf(c.clip)) << c.what;
  }
}

TEST_F(ClipViewers, ReturnClosesTheTextViewerAndF1OrHelpOpensItsPage) {
  OpenedPages opened;
  JEditor::ClipTextDlgImpl viewer(clipOf(database_, "NOTE", "text/plain", "note"), nullptr, "ClipTextDlgImpl", true,
                                  {});
  EXPECT_TRUE(viewer.isSizeGripEnabled());
  activate(viewer);
  QTest::keyClick(&viewer, Qt::Key_F1);
  part<QPushButton>(viewer, "btnHelp_").click();
  ASSERT_EQ(opened.pages.size(), 2);
  EXPECT_TRUE(opened.pages[0].endsWith("/J_Data/cliptextdlg.html")) << opened.pages[0];
  EXPECT_EQ(opened.pages[1], opened.pages[0]);
  QTest::keyClick(&viewer, Qt::Key_Return);
  EXPECT_EQ(viewer.result(), QDialog::Accepted);
  EXPECT_FALSE(viewer.isVisible());
}

TEST_F(ClipViewers, TheSamplesPlanksOpenAtTheSizeTheirPictureAsksFor) {
  const J::Clip planks = J::Clip::find("PLANKS_64", "image");
  ASSERT_TRUE(planks.valid());
  JEditor::ClipImageDlgImpl viewer(planks, nullptr, "ClipImageDlgImpl", true, {});
  ASSERT_TRUE(viewer.loaded);
  EXPECT_EQ(viewer.size(), QSize(305, 240));
  viewer.show();
  EXPECT_EQ(part<QLineEdit>(viewer, "edtWidth_").text(), "64");
  EXPECT_EQ(part<QLineEdit>(viewer, "edtHeight_").text(), "64");
  EXPECT_EQ(part<QLineEdit>(viewer, "edtCwidth_").text(), "64");
  EXPECT_EQ(part<QLineEdit>(viewer, "edtCheight_").text(), "64");
  EXPECT_EQ(part<QLineEdit>(viewer, "edtMime_").text(), QString::fromUtf8(static_cast<const char*>(planks.mimeType())));
  EXPECT_NE(part<QLineEdit>(viewer, "edtFormat_").text(), "Unknown");
  EXPECT_EQ(part<QLabel>(viewer, "pix_").size(), QSize(64, 64));
  EXPECT_EQ(viewer.windowTitle(), "Clip PLANKS_64");
  EXPECT_EQ(JEditor::ClipImageDlgImpl::formatName(5), "RGBA8888");
  EXPECT_EQ(JEditor::ClipImageDlgImpl::formatName(13), "IDX4");
  EXPECT_EQ(JEditor::ClipImageDlgImpl::formatName(14), "Unknown");
}

TEST_F(ClipViewers, AWidePictureShowsSquareTheRightWayUpAndWideningAloneKeepsThePreview) {
  const J::Clip wide = clipOf(database_, "WIDE", "image/png", pngOf(halves(512, 256)));
  JEditor::ClipImageDlgImpl viewer(wide, nullptr, "ClipImageDlgImpl", true, {});
  ASSERT_TRUE(viewer.loaded);
  EXPECT_EQ(viewer.size(), QSize(532, 432));
  viewer.show();
  auto& preview = part<QLabel>(viewer, "pix_");
  EXPECT_EQ(preview.size(), QSize(256, 256));
  EXPECT_EQ(part<QLineEdit>(viewer, "edtCwidth_").text(), "256");
  const QImage shown = preview.pixmap().toImage();
  ASSERT_EQ(shown.size(), QSize(512, 256));
  EXPECT_EQ(QColor(shown.pixel(10, 10)), QColor(255, 0, 0)) << "the top row on top";
  EXPECT_EQ(QColor(shown.pixel(10, 250)), QColor(0, 0, 255));

  viewer.resize(700, 432);
  QApplication::processEvents();
  ASSERT_EQ(viewer.width(), 700);
  EXPECT_EQ(part<QLineEdit>(viewer, "edtCwidth_").text(), "256");
  EXPECT_EQ(preview.size(), QSize(256, 256));
  viewer.resize(700, 500);
  QApplication::processEvents();
  EXPECT_EQ(part<QLineEdit>(viewer, "edtCheight_").text(), "324");
}

TEST_F(ClipViewers, PicturesThatCannotBeShownGiveTheirBoxAndNoViewer) {
  const QByteArray png = pngOf(halves(16, 16));
  const QByteArray bmp = bytesOfImage(halves(16, 16), "BMP");
  struct Case {
    const char* what;
    J::Clip clip;
    QString message;
  } cases[] = {
      {"a type without reader", clipOf(database_, "STONE", "image/x-stone", png),
       "Can't load image / Failed to load the image from the clip."},
      {"a truncated PNG", clipOf(database_, "CUT", "image/png", png.left(png.size() / 2)),
       "Can't load image / Failed to load the image from the clip."},
      {"a BMP cut short after its header", clipOf(database_, "CUT_BMP", "image/bmp", bmp.left(bmp.size() / 2)),
       "Can't unpack image / Could not unpack this image. Check the message log for further information."},
      {"past the pixel limit", clipOf(database_, "VAST", "image/png", withSides(png, 100000, 100000)),
       "Can't load image / Failed to load the image from the clip."},
  };
  for (const Case& c : cases) {
    const size_t asked = questionsAsked();
    JEditor::ClipImageDlgImpl viewer(c.clip, nullptr, "ClipImageDlgImpl", true, {});
    EXPECT_FALSE(viewer.loaded) << c.what;
    EXPECT_EQ(questionsAsked(), asked + 1) << c.what;
    EXPECT_EQ(lastMessage(), c.message) << c.what;
    EXPECT_TRUE(part<QLabel>(viewer, "pix_").pixmap().isNull()) << c.what;
  }
  log_->clear();
}

}  // namespace
}  // namespace JDataTest
