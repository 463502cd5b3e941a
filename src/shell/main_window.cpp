#include "shell/main_window.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>

#include <algorithm>

#include "flow/auto_test.h"
#include "flow/cell_text.h"
#include "flow/game_timer.h"
#include "platform/monotonic_counter.h"
#include "flow/global.h"
#include "platform/file_system.h"
#include "platform/sound_output.h"
#include "platform/x11_desktop.h"
#include "shell/qt_text.h"
#include "shell/select_file_dlg.h"
#include "shell/window_image.h"
#include "sources/stage.h"
#include "support/debug_output.h"
#include "support/encoding.h"
#include "support/ini_file.h"

namespace uchiko {

namespace {

constexpr int kMemoHeight = 159;
// Longest sleep of the main loop while nothing is due: the window still notices a changed
// handle and keeps the menus current.
constexpr uint32_t kMaxSleepMs = 1000;

// The metronome's strokes go to the sound output.
class CMetroSound : public CSoundPlayer {
public:
  CMetroSound(CSoundOutput* out, const bool& trace, std::vector<int64_t>& lateness)
      : out_(out), trace_(trace), lateness_(lateness) {}
  void PlayAsync(const std::string& wav) override {
    if (trace_) {
      const uint64_t perMs = Calibration().ticksPerMs;
      const int64_t late = static_cast<int64_t>(CounterTicks() - Metro().NextTick());
      lateness_.push_back(perMs ? late * 1000 / static_cast<int64_t>(perMs) : 0);
    }
    if (out_) out_->PlayAsync(wav);
  }

private:
  CSoundOutput* out_;
  const bool& trace_;
  std::vector<int64_t>& lateness_;
};

// The debug memo as the memo output target's sink.
class CMemoWidgetSink : public CMemoSink {
public:
  explicit CMemoWidgetSink(QPlainTextEdit* memo) : memo_(memo) {}
  void AppendAtEnd(const str& text) override {
    QTextCursor c = memo_->textCursor();
    c.clearSelection();
    c.movePosition(QTextCursor::End);
    c.insertText(ToQString(text));
    memo_->setTextCursor(c);
  }

private:
  QPlainTextEdit* memo_;
};

uint32_t PaletteColor(const QColor& c) { return FromRgb(c.rgb()); }

}  // namespace

TUchikoForm::TUchikoForm(CSoundOutput* sound, TBootDlg* boot) : sound_(sound), boot_(boot) {
  setWindowTitle(QStringLiteral("Uchiko"));
  const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
  // With a tray the icon replaces the taskbar entry; without one the entry stays, so a hidden
  // window can always be brought back.
  Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
  if (tray) flags |= Qt::Tool;
  setWindowFlags(flags);
  compositor_ = CompositorRunning();
  if (compositor_) setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  // paintEvent sets every pixel: no background fill before it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(false);

  memo_ = new QPlainTextEdit(this);
  memo_->setReadOnly(true);
  memo_->setFixedHeight(kMemoHeight);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->hide();
  memo_->setContextMenuPolicy(Qt::ActionsContextMenu);
  {
    QAction* all = new QAction(QStringLiteral("SelectAll"), memo_);
    all->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    all->setShortcutContext(Qt::WidgetShortcut);
    connect(all, &QAction::triggered, memo_, &QPlainTextEdit::selectAll);
    QAction* copy = new QAction(QStringLiteral("Copy"), memo_);
    copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, memo_, &QPlainTextEdit::copy);
    memo_->addAction(all);
    memo_->addAction(copy);
  }

  keyboard_.SetJapanese(JapaneseLayoutFor(TLayoutSetting::Automatic));
  SetKeyboardSource(&keyboard_);
  metroPlayer_ = std::make_unique<CMetroSound>(sound_, metroTrace_, strokeLateness_);
  Metro().SetSoundPlayer(metroPlayer_.get());

  loopTimer_.setSingleShot(true);
  loopTimer_.setTimerType(Qt::PreciseTimer);
  connect(&loopTimer_, &QTimer::timeout, this, &TUchikoForm::IdlePass);
  whereTimer_.setInterval(250);
  connect(&whereTimer_, &QTimer::timeout, this, &TUchikoForm::WhereTimerTick);
  autoColorTimer_.setInterval(2000);
  connect(&autoColorTimer_, &QTimer::timeout, this, [this] {
    AdaptColors(true);
    // An idle audio device wakes the process for every buffer of silence.
    if (sound_) sound_->Rest();
  });
  guideTimer_.setInterval(500);
  connect(&guideTimer_, &QTimer::timeout, this, &TUchikoForm::GuideTimerTick);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] {
    Repaint();
    WakeNow();
  });

  selectDlg_ = new TSelectFileDlg(this);
  BuildMenu();
  if (tray) {
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setToolTip(QStringLiteral("Uchiko"));
    tray_->setContextMenu(popup_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
      if (r != QSystemTrayIcon::Context) ShowFromTray();
    });
    tray_->show();
  }
  SetLoadingDisplay([this](int percent) { ShowLoading(percent); });

  // Until the practice context exists the window shows an empty display of the default size.
  frame_ = QImage(kHandleSize + 1 + 200, 40, QImage::Format_RGB32);
  frame_.fill(ToRgb(kTransparentColor));
  setFixedSize(frame_.size());
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect a = s->availableGeometry();
    move(a.left() + (a.width() - width()) / 2, a.top() + (a.height() - height()) / 2);
  }
}

TUchikoForm::~TUchikoForm() {
  SetLoadingDisplay(nullptr);
  DebugMemo().SetMemo(nullptr);
  Metro().SetSoundPlayer(nullptr);
  SetKeyboardSource(nullptr);
}

const char* TUchikoForm::TransparencyMode() const {
  if (!transparencyAvailable_) return "none";
  return compositor_ ? "compositor" : "shape";
}

// ---------------------------------------------------------------- start-up and main loop

void TUchikoForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!handlerInstalled_) FormShow();
  WakeNow();
}

void TUchikoForm::FormShow() {
  static CMemoWidgetSink* sink = nullptr;
  if (!sink) sink = new CMemoWidgetSink(memo_);
  DebugMemo().SetMemo(sink);
  QDir::setCurrent(QString::fromStdString(ProgramFolder()));
  // The rule follows the menu's check marks (no settings are written yet).
  for (int list = 0; list < 3; ++list)
    for (QAction* a : ruleLists_[list])
      if (a->isChecked()) RuleItemClick(list, a);
  handlerInstalled_ = true;
}

bool TUchikoForm::Active() const {
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void TUchikoForm::FirstIdle() {
  transparencyAvailable_ = compositor_ || QGuiApplication::platformName() == QLatin1String("xcb");
  Cdprintf::Output(Format("window background: %s\n", TransparencyMode()));
  GameTimer().Start();
  // Only the exact key colour is see-through, so glyphs stay two-coloured: an antialiased edge
  // would show a fringe of the key colour.
  Global().antialias = false;
  main_.Start();
  AdaptColors(true);
  LoadSettings();
  guideCount_ = 1;
  guideTimer_.start();
  autoColorTimer_.start();
  Repaint();
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

void TUchikoForm::IdlePass() {
  if (!handlerInstalled_) return;
  if (inPass_) {
    // Inside a message loop opened from a pass: keep time and the metronome only.
    if (Active()) Metro().Tick();
    ScheduleNextPass();
    return;
  }
  inPass_ = true;
  const uint64_t handle = static_cast<uint64_t>(winId());
  if (handle != lastHandle_) {
    lastHandle_ = handle;
    CIniFile ini(SettingsFileName(), CIniFile::kWriteAtEnd);
    ini.WriteString("Window", "hwnd", Format("%u", static_cast<unsigned>(handle)));
  }
  if (!firstIdleDone_) {
    firstIdleDone_ = true;
    FirstIdle();
  }
  const bool shown = (isVisible() && !isMinimized()) || dialogOpen_;
  if (shown && (Active() || AutoTest().Mode() != 0)) {
    GameTimer().SetPaused(false);
    if (Active()) {
      WaitForStroke();
      Metro().Tick();
    }
    if (guideCount_ == 0) {
      if (Active() && keyboard_.IsDown(kVkEscape)) AutoTest().SetMode(0);
      TAutoTestMsg key;
      if (AutoTest().NextKey(key) && (key.param2 & kAutoKeyDown)) {
        // Played as a press and its release, as a user would type it.
        const uint8_t vk = static_cast<uint8_t>(key.param1);
        keyboard_.KeyDown(vk);
        FormKeyDown(vk);
        keyboard_.KeyUp(vk);
        FormKeyUp(vk);
      }
      if (main_.OnFrame() & SF_REPAINT) Repaint();
      UpdateMenus();
    }
  } else {
    GameTimer().SetPaused(true);
  }
  inPass_ = false;
  ScheduleNextPass();
}

void TUchikoForm::WaitForStroke() {
  // A stroke due within the next few milliseconds is waited for here, so it sounds on time
  // instead of one timer slack late. Bounded: never more than kStrokeWaitMs.
  constexpr uint64_t kStrokeWaitMs = 3;
  CMetro& m = Metro();
  const uint64_t perMs = Calibration().ticksPerMs;
  if (!m.IsRunning() || perMs == 0) return;
  const uint64_t now = CounterTicks();
  if (now >= m.NextTick() || m.NextTick() - now > kStrokeWaitMs * perMs) return;
  if (m.NextTick() - now > perMs) SleepMilliseconds(static_cast<uint32_t>((m.NextTick() - now) / perMs) - 1);
  while (CounterTicks() < m.NextTick()) {
  }
}

void TUchikoForm::ScheduleNextPass() {
  if (!handlerInstalled_) return;
  const bool shown = (isVisible() && !isMinimized()) || dialogOpen_;
  if (pollingLoop_) {
    // The plain polling loop, kept for comparison: 1 ms while running, 50 ms otherwise.
    loopTimer_.start(shown && (Active() || AutoTest().Mode() != 0) ? 1 : 50);
    return;
  }
  if (!shown || !(Active() || AutoTest().Mode() != 0)) {
    // Nothing runs: activation, showing or a command wakes the loop again.
    loopTimer_.stop();
    return;
  }
  uint32_t due = kMaxSleepMs;
  if (Active() && Metro().IsRunning()) {
    // Wake a little before the stroke (timers keep whole milliseconds and tend to be late);
    // the pass waits out the rest.
    const uint32_t stroke = Metro().MsUntilStroke();
    due = std::min(due, stroke > 1 ? stroke - 2 : 0);
  }
  if (guideCount_ == 0) {
    due = std::min(due, main_.MsUntilFrame());
    due = std::min(due, AutoTest().MsUntilDue());
  }
  loopTimer_.start(static_cast<int>(due));
}

void TUchikoForm::WakeNow() {
  if (!handlerInstalled_) return;
  loopTimer_.start(0);
}

// ---------------------------------------------------------------- keys

void TUchikoForm::keyPressEvent(QKeyEvent* e) {
  const uint8_t vk = VkFromX11Keycode(e->nativeScanCode(), JapaneseLayout());
  if (vk == 0) return;
  if (release_.pending && release_.vk == vk && release_.time == e->timestamp()) {
    // The second half of an auto-repeat: the key never went up.
    release_.pending = false;
  } else {
    FlushRelease();
    keyboard_.KeyDown(vk);
  }
  FormKeyDown(vk);
}

void TUchikoForm::keyReleaseEvent(QKeyEvent* e) {
  const uint8_t vk = VkFromX11Keycode(e->nativeScanCode(), JapaneseLayout());
  if (vk == 0) return;
  FlushRelease();
  release_ = {true, vk, e->timestamp()};
  QTimer::singleShot(0, this, &TUchikoForm::FlushRelease);
}

void TUchikoForm::FlushRelease() {
  if (!release_.pending) return;
  release_.pending = false;
  keyboard_.KeyUp(release_.vk);
  FormKeyUp(release_.vk);
}

void TUchikoForm::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  release_.pending = false;
  keyboard_.ReleaseAll();
  if (!handlerInstalled_ || !firstIdleDone_ || loading_) return;
  keyInput_.Update(0);
  Deliver(main_.OnKey(keyInput_.Event()));
}

void TUchikoForm::FormKeyDown(uint8_t vk) {
  if (whereTimer_.isActive()) blinkCount_ = 20;
  if (!firstIdleDone_) return;
  if (guideCount_ != 0) {
    if (vk == kVkReturn || vk == kVkEscape || vk == kVkSpace) {
      guideCount_ = 0;
      Repaint();
      WakeNow();
    }
    return;
  }
  if (loading_) return;
  keyInput_.Update(NotificationVk(vk));
  Deliver(main_.OnKey(keyInput_.Event()));
}

void TUchikoForm::FormKeyUp(uint8_t vk) {
  if (loading_ || !firstIdleDone_) return;
  keyInput_.Update(NotificationVk(vk));
  Deliver(main_.OnKey(keyInput_.Event()));
}

void TUchikoForm::Deliver(int flags) {
  if (flags & SF_REPAINT) Repaint();
  UpdateMenus();
  // A key may start or end a run, which changes what is due next.
  if (!inPass_) ScheduleNextPass();
}

// ---------------------------------------------------------------- dialogs and loading

int TUchikoForm::RunDialog(QDialog& dialog) {
  dialogOpen_ = true;
  hide();
  ApplyStayOnTop(false);
  const int result = dialog.exec();
  dialogOpen_ = false;
  ApplyStayOnTop(stayTop1_->isChecked());
  show();
  activateWindow();
  AdaptColors(true);
  WakeNow();
  return result;
}

void TUchikoForm::ShowLoading(int percent) {
  if (!firstIdleDone_) return;
  CGlobal& g = Global();
  g.bitmap.fill(ToRgb(g.backColor));
  g.text.Draw(g.bitmap, 0, 0, "Loading", g.TextColor());
  const int h = g.Cell().height();
  QPainter p(&g.bitmap);
  p.setPen(QColor(0x00, 0xCC, 0xFF));
  p.drawLine(0, h, std::clamp(percent, 0, 100) * g.bitmap.width() / 100, h);
  p.end();
  Repaint();
  repaint();
  loading_ = percent < 100;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---------------------------------------------------------------- appearance

void TUchikoForm::Repaint() {
  UpdateFrame();
  update();
}

void TUchikoForm::UpdateFrame() {
  if (!firstIdleDone_) return;
  CGlobal& g = Global();
  if (guideCount_ != 0) {
    g.bitmap.fill(ToRgb(g.backColor));
    if (guideCount_ % 2) {
      g.text.Draw(g.bitmap, 0, 0, Utf8ToSjis("←ここを右クリック!!"), g.TextColor());
      g.text.Draw(g.bitmap, 0, g.Cell().height(), Utf8ToSjis("  移動は左ドラッグ"), g.TextColor());
    }
  }
  TWindowLook look;
  const QPalette pal = palette();
  look.handle = PaletteColor(Active() ? pal.color(QPalette::Active, QPalette::Highlight)
                                      : pal.color(QPalette::Inactive, QPalette::Mid));
  for (int i = 0; i < 3; ++i) look.rulePositions[i] = CheckedPosition(i);
  look.key = transparencyAvailable_ ? kTransparentColor : g.backColor;
  if (whereTimer_.isActive()) look.blink = blinkCount_ % 2 ? 1 : 2;
  const int memoHeight = memo_->isVisible() ? kMemoHeight : 0;
  const QSize picture = dbgPicture_.isNull() ? QSize(0, 0) : dbgPicture_.size();
  ComposeWindow(frame_, g.bitmap, look, memoHeight + picture.height(), picture.width());
  if (!look.blink && (memoHeight || !dbgPicture_.isNull())) {
    // The memo above the picture, both at the bottom; neither is see-through.
    QPainter p(&frame_);
    const int memoTop = frame_.height() - picture.height() - memoHeight;
    if (memoHeight) p.fillRect(0, memoTop, frame_.width(), memoHeight, Qt::white);
    if (!dbgPicture_.isNull()) p.drawImage(0, frame_.height() - picture.height(), dbgPicture_);
  }
  if (frame_.size() != size()) {
    setFixedSize(frame_.size());
    memo_->setGeometry(0, frame_.height() - picture.height() - memoHeight, frame_.width(), memoHeight);
  }
  if (!compositor_) {
    if (transparencyAvailable_ && !look.blink) {
      // The shape changes only where the text moved; an unchanged one is not sent again.
      QImage mask = frame_.createMaskFromColor(ToRgb(look.key), Qt::MaskInColor);
      if (mask != lastMask_) {
        setMask(QBitmap::fromImage(mask));
        lastMask_ = std::move(mask);
      }
    } else if (!lastMask_.isNull()) {
      clearMask();
      lastMask_ = QImage();
    }
  }
}

void TUchikoForm::paintEvent(QPaintEvent*) {
  if (firstIdleDone_ && !firstPaintNoted_) {
    // For measuring the start-up: compared with the time the program was started.
    firstPaintNoted_ = true;
    Cdprintf::Output(Format("first display painted at %lld ms\n",
                            static_cast<long long>(QDateTime::currentMSecsSinceEpoch())));
  }
  QPainter p(this);
  if (compositor_ && transparencyAvailable_ && !whereTimer_.isActive()) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, KeyToAlpha(frame_, kTransparentColor));
  } else {
    p.drawImage(0, 0, frame_);
  }
}

void TUchikoForm::AdaptColors(bool repaint) {
  if (!firstIdleDone_) return;
  QImage capture;
  if (QScreen* s = screen()) {
    const QPoint origin = mapToGlobal(QPoint(0, 0)) - s->geometry().topLeft();
    capture = s->grabWindow(0, origin.x() - 1, origin.y() - 1, kHandleSize + 2,
                            kHandleSize + kIndicatorSize + 2).toImage();
  }
  if (capture.isNull() || capture.width() < 3 || capture.height() < 3) {
    // Nothing to look at (no screen to capture): assume a light desktop.
    capture = QImage(kHandleSize + 2, kHandleSize + kIndicatorSize + 2, QImage::Format_RGB32);
    capture.fill(Qt::white);
  }
  const TAdaptedColors c = ::uchiko::AdaptColors(capture, transparencyAvailable_, kTransparentColor);
  main_.SetColors(c.text, c.bar, c.back);
  if (repaint) Repaint();
}

void TUchikoForm::ApplyStayOnTop(bool on) {
  const bool visible = isVisible();
  Qt::WindowFlags f = windowFlags();
  if (on == f.testFlag(Qt::WindowStaysOnTopHint)) return;
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  // The native window may be made anew: its shape must be sent again.
  lastMask_ = QImage();
  if (visible) show();
}

void TUchikoForm::WhereTimerTick() {
  blinkCount_ += 1;
  if (blinkCount_ >= 20) {
    whereTimer_.stop();
    blinkCount_ = 0;
  }
  Repaint();
}

void TUchikoForm::GuideTimerTick() {
  if (guideCount_ == 0) {
    guideTimer_.stop();
    return;
  }
  guideCount_ = guideCount_ > 0x7EFFFFFF ? 1 : guideCount_ + 1;
  Repaint();
}

void TUchikoForm::ShowFromTray() {
  if (!dialogOpen_) {
    showNormal();
    show();
  }
  raise();
  activateWindow();
  WakeNow();
}

// ---------------------------------------------------------------- mouse

void TUchikoForm::mousePressEvent(QMouseEvent* e) {
  guideCount_ = 0;
  dragOrigin_ = e->position().toPoint();
  blinkCount_ = 20;
  if (e->button() == Qt::RightButton) dragOrigin_ = QPoint(-1, -1);
  WakeNow();
}

void TUchikoForm::mouseMoveEvent(QMouseEvent* e) {
  // From the pointer's screen position: positions relative to a window that is moving lag
  // behind it, and the window would run away from the pointer.
  if (dragOrigin_.x() > 0 && dragOrigin_.y() > 0)
    move(e->globalPosition().toPoint() - dragOrigin_);
}

void TUchikoForm::mouseReleaseEvent(QMouseEvent*) {
  if (dragOrigin_.x() > 0 && dragOrigin_.y() > 0) {
    dragOrigin_ = QPoint(-1, -1);
    AdaptColors(true);
  }
  dragOrigin_ = QPoint(-1, -1);
}

void TUchikoForm::contextMenuEvent(QContextMenuEvent* e) {
  guideCount_ = 0;
  Repaint();
  popup_->popup(e->globalPos());
}

void TUchikoForm::closeEvent(QCloseEvent* e) {
  SaveSettings();
  if (metroTrace_) {
    int64_t worst = 0, sum = 0;
    size_t over2ms = 0, worstAt = 0;
    for (size_t i = 0; i < strokeLateness_.size(); ++i) {
      const int64_t l = strokeLateness_[i];
      if (l > worst) worst = l, worstAt = i;
      sum += l;
      over2ms += l > 2000;
    }
    const int64_t n = std::max<int64_t>(1, static_cast<int64_t>(strokeLateness_.size()));
    Cdprintf::Output(Format("metronome: %zu strokes, late by %lld us at most (stroke %zu), %lld us "
                            "on average, %zu more than 2 ms late\n",
                            strokeLateness_.size(), static_cast<long long>(worst), worstAt,
                            static_cast<long long>(sum / n), over2ms));
  }
  e->accept();
  qApp->quit();
}

bool TUchikoForm::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      Repaint();
      WakeNow();
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

}  // namespace uchiko
