// The forced-exit reason box on the real skin, headless: its input is an edit
// box under the text, keys and characters reach it as the keyboard sends
// them, the limit is kept on whole GBK characters, Backspace and the caret
// work on whole characters, Enter (with or without Ctrl) starts a line, OK
// sends the typed reason as a heap copy and Escape cancels.
#include "frame/long_text_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/canvas_object.h"
#include "engine/object_module.h"
#include "frame/long_text_input.h"
#include "platform/window.h"
#include "ui/support/ui_scene.h"

namespace {

constexpr int kSend = 80000008, kClosed = 80000009;
constexpr const char* kZou = "\xD7\xDF";  // "走" in GBK

struct Box {
  ui_test::UiScene scene{640, 480};
  CLongTextBox* box = nullptr;
  MouseState state;

  Box() {
    EXPECT_GT(scene.Root()->LoadResourcePack(ZORP_SKIN_DIR "/frame.obr"), 0) << "the frame's skin pack";
    box = scene.Add(new CLongTextBox);
    EventRecord ok, cancel;
    MakeEventRecord(&ok, scene.Root()->GetId(), kSend, 0, 0);
    MakeEventRecord(&cancel, scene.Root()->GetId(), kClosed, 0, 0);
    box->SetupLongText("reason, please", &ok, &cancel, 3);
    box->SetMaxLength(60);
    box->Show();
    box->MoveTo(320, 240);
    box->Update();
    box->FocusInput();
  }
  // What the input module does with a key or character on the focused input:
  // each of its subscriptions for the code gets the event with the state.
  void Deliver(int code) {
    CLongTextInput* in = box->GetInputBox();
    ASSERT_NE(in, nullptr);
    int index = 0;
    while (const EventRecord* sub = in->NextSubscription(code, &index)) {
      EventRecord e;
      MakeEventRecord(&e, sub->target, sub->code, sub->param1, reinterpret_cast<std::intptr_t>(&state));
      scene.Objects()->DispatchEvent(&e);
    }
  }
  void Char(const char* c) {
    state = MouseState{};
    std::memcpy(state.character, c, std::strlen(c) < 3 ? std::strlen(c) : 2);
    Deliver(EVENT_CHAR);
  }
  void Key(unsigned key, uint32_t flags = 0) {
    state = MouseState{};
    state.keyDown = key;
    state.keyFlags = flags;
    Deliver(EVENT_KEY_DOWN);
  }
  void Typed(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
      const size_t n = static_cast<unsigned char>(text[i]) > 0x80 ? 2 : 1;
      Char(text.substr(i, n).c_str());
      i += n;
    }
  }
};

TEST(LongTextBox, TheInputIsAnEditBoxUnderTheText) {
  Box b;
  CLongTextInput* in = b.box->GetInputBox();
  ASSERT_NE(in, nullptr);
  CanvasObject* text = b.box->GetTextCanvas();
  ASSERT_NE(text, nullptr);
  const int fs = b.box->GetFontSize();
  // Seventeen characters wide, three lines high, its bottom on the text's.
  EXPECT_EQ(in->GetTextAreaWidth(), 17 * fs);
  EXPECT_EQ(in->GetTextAreaHeight(), 3 * fs);
  EXPECT_NEAR(in->GetBottom(), text->GetBottom(), 0.5);
  EXPECT_NEAR(in->GetX(), text->GetX(), 0.5);
  EXPECT_EQ(in->GetMaxLength(), 60);
  EXPECT_NE(in->GetCaretSurface(), nullptr) << "a caret to type at";
  // Its surface: the light fill inside a dark one-pixel border.
  CanvasObject* back = in->GetBackSurface();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetPixel(0, 0) & 0xFFFFFF, CLongTextBox::kInputBorder);
  EXPECT_EQ(back->GetPixel(5, 5) & 0xFFFFFF, CLongTextBox::kInputBack);
  EXPECT_EQ(b.box->GetInputCanvas(), in->GetTextSurface());
  // The box moves with its input.
  const double x = in->GetX();
  b.box->MoveBy(10, 0);
  EXPECT_NEAR(in->GetX(), x + 10, 0.5);
}

TEST(LongTextBox, TypingKeepsWholeCharactersWithinTheLimit) {
  Box b;
  b.Typed("bye");
  EXPECT_EQ(b.box->GetInput(), "bye");
  b.Key(platform::vk::kBack);
  EXPECT_EQ(b.box->GetInput(), "by");
  // Control characters are keys, never text.
  b.Char("\x07");
  EXPECT_EQ(b.box->GetInput(), "by");

  // Twenty-nine Chinese characters fill 58 bytes beside "by"; a thirtieth
  // does not fit the 60, nor does it leave half of itself.
  for (int i = 0; i < 29; ++i) b.Char(kZou);
  EXPECT_EQ(b.box->GetInput().size(), 60u);
  b.Key(platform::vk::kBack);
  ASSERT_EQ(b.box->GetInput().size(), 58u);
  b.Char("x");
  b.Char(kZou);
  EXPECT_EQ(b.box->GetInput(), "by" + [] {
    std::string s;
    for (int i = 0; i < 28; ++i) s += kZou;
    return s;
  }() + "x") << "the last character did not fit whole";

  // The caret moves over whole characters: after Backspace takes the "x",
  // Left stands before the last Chinese character, and Backspace there takes
  // the one before it.
  b.Key(platform::vk::kBack);
  b.Key(platform::vk::kLeft);
  b.Key(platform::vk::kBack);
  EXPECT_EQ(b.box->GetInput().size(), 56u);
  EXPECT_EQ(b.box->GetInput().substr(54), kZou);
  b.Typed("ab");
  EXPECT_EQ(b.box->GetInput().substr(54), std::string("ab") + kZou);
  // The box's own typing entry points keep the same rules, at the caret.
  b.box->Type(kZou);
  b.box->Type(kZou);
  EXPECT_EQ(b.box->GetInput().size(), 60u) << "the second one did not fit";
  EXPECT_EQ(b.box->GetInput().substr(54), std::string("ab") + kZou + kZou);
  b.box->Backspace();
  EXPECT_EQ(b.box->GetInput().substr(54), std::string("ab") + kZou);
}

TEST(LongTextBox, EnterStartsALineOkSendsEscapeCancels) {
  {
    Box b;
    b.Typed("I");
    b.Key(platform::vk::kReturn, platform::kKeyControlDown);
    b.Typed("go");
    b.Key(platform::vk::kReturn);
    b.Typed("now");
    EXPECT_EQ(b.box->GetInput(), "I\ngo\nnow");
    EXPECT_EQ(b.scene.Root()->Count(kSend), 0) << "Enter in a multi-line input sends nothing";
    b.box->OnOk();
    ASSERT_EQ(b.scene.Root()->Count(kSend), 1);
    char* sent = reinterpret_cast<char*>(b.scene.Root()->Last(kSend)->param1);
    ASSERT_NE(sent, nullptr);
    EXPECT_STREQ(sent, "I\ngo\nnow");
    std::free(sent);
    EXPECT_TRUE(b.box->IsAnswered());
    // A second OK before the box is gone sends nothing more.
    b.box->OnOk();
    EXPECT_EQ(b.scene.Root()->Count(kSend), 1);
    EXPECT_EQ(b.scene.Root()->Count(kClosed), 0);
  }
  {
    Box b;
    b.Typed("no");
    b.Key(platform::vk::kEscape);
    EXPECT_EQ(b.scene.Root()->Count(kClosed), 1);
    EXPECT_EQ(b.scene.Root()->Count(kSend), 0);
  }
  {
    // Nothing typed: an empty reason, still a heap copy.
    Box b;
    b.box->OnOk();
    ASSERT_EQ(b.scene.Root()->Count(kSend), 1);
    char* sent = reinterpret_cast<char*>(b.scene.Root()->Last(kSend)->param1);
    ASSERT_NE(sent, nullptr);
    EXPECT_STREQ(sent, "");
    std::free(sent);
  }
}

}  // namespace
