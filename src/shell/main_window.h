// The floating main window: start-up after it is first shown, the main loop that drives the
// practice flow, key routing, the popup menu and its commands, settings, painting, dragging,
// the tray icon, the where-is blinking and the start-up guide.
#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

#include "flow/metro.h"
#include "flow/state.h"
#include "input/key_state.h"
#include "platform/native_keyboard.h"
#include "shell/settings.h"

class QAction;
class QActionGroup;
class QDialog;
class QMenu;
class QPlainTextEdit;
class QSystemTrayIcon;

namespace uchiko {

class CSoundOutput;
class TBootDlg;
class TMetroDlg;
class TLogDlg;
class TRankDlg;
class TWeakStatisDlg;
class TSelectFileDlg;

class TUchikoForm : public QWidget {
  Q_OBJECT

public:
  // `sound` (not owned, may be null) plays the metronome's strokes.
  explicit TUchikoForm(CSoundOutput* sound, TBootDlg* boot);
  ~TUchikoForm() override;

  // Runs a dialog of the program modally with the window hidden; the main loop keeps running.
  int RunDialog(QDialog& dialog);
  // The loading display while a problem file loads (percent 0..100).
  void ShowLoading(int percent);

  CMain& Main() { return main_; }
  // How the background is made see-through: "compositor", "shape" or "none".
  const char* TransparencyMode() const;

protected:
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;

private:
  struct TMenuItem;

  // Start-up and the main loop.
  void FormShow();
  void FirstIdle();
  void IdlePass();
  void ScheduleNextPass();
  void WaitForStroke();
  void WakeNow();
  bool Active() const;

  // Keys.
  void FormKeyDown(uint8_t vk);
  void FormKeyUp(uint8_t vk);
  void Deliver(int flags);
  void FlushRelease();

  // Menu, commands, settings.
  void BuildMenu();
  void UpdateMenus();
  void SetTopEnabled(QAction* top, bool enabled);
  void ApplyDebugMenu(bool enabled);
  void ApplyDebugOutput(bool shown);
  TSettings CurrentSettings() const;
  void LoadSettings();
  void SaveSettings();
  void CheckRuleItems(const TRule& rule);
  int CheckedPosition(int list) const;
  void CommandStarts();  // every command but a few ends the start-up guide
  void Open1Click();
  void GameEsc1Click();
  void RuleItemClick(int list, QAction* item);
  void StayTop1Click();
  void Font1Click();
  void DispLen1Click();
  void Roma1Click();
  void Weak1Click();
  void WeakClear1Click();
  void Hide1Click();
  void WhereIs1Click();
  void Metro1Click();
  void Log1Click();
  void Rank1Click();
  void WeakStatis1Click();
  void Help1Click();
  void Version1Click();
  void Reader1Click();
  void StageTest1Click();
  void DbgTest1Click();
  void Aging1Click();
  void Exit1Click();
  bool AskNumber(const char* caption, const QString& prompt, QString& value);

  // Appearance.
  void AdaptColors(bool repaint);
  void Repaint();
  void UpdateFrame();
  void ApplyStayOnTop(bool on);
  void WhereTimerTick();
  void GuideTimerTick();
  void ShowFromTray();

  CMain main_;
  CSoundOutput* sound_;
  TBootDlg* boot_;
  std::unique_ptr<CSoundPlayer> metroPlayer_;

  // Main loop.
  bool handlerInstalled_ = false;
  bool firstIdleDone_ = false;
  uint64_t lastHandle_ = 0;
  int lastInRun_ = -1;
  int guideCount_ = 0;
  bool dialogOpen_ = false;
  bool loading_ = false;
  bool inPass_ = false;
  QTimer loopTimer_;

  // Keys.
  CNativeKeyboard keyboard_;
  CKeyInput keyInput_{&keyboard_};
  // An X auto-repeat arrives as a release and a press with the same time: the release waits
  // for the next event to tell.
  struct TPendingRelease {
    bool pending = false;
    uint8_t vk = 0;
    unsigned long time = 0;
  } release_;

  // Menu.
  QMenu* popup_ = nullptr;
  QAction* open1_ = nullptr;
  QAction* gameEsc1_ = nullptr;
  QAction* hide1_ = nullptr;
  QAction* stayTop1_ = nullptr;
  QAction* debug1_ = nullptr;
  std::vector<QAction*> topItems_;
  std::vector<QAction*> alwaysEnabled_;
  std::array<std::vector<QAction*>, 3> ruleLists_;  // length, misses, Backspace
  std::array<QActionGroup*, 3> ruleGroups_{};
  bool debugMenuEnabled_ = false;
  bool debugOutputShown_ = false;

  // The problem selection lives as long as the window: it keeps the recent list.
  TSelectFileDlg* selectDlg_ = nullptr;

  // Appearance.
  QPlainTextEdit* memo_ = nullptr;
  TMetroDlg* metroDlg_ = nullptr;
  TLogDlg* logDlg_ = nullptr;
  TRankDlg* rankDlg_ = nullptr;
  TWeakStatisDlg* weakStatisDlg_ = nullptr;
  bool metroTrace_ = false;
  bool pollingLoop_ = false;
  bool firstPaintNoted_ = false;
  // Lateness of each stroke in microseconds, while metroTrace_ is set.
  std::vector<int64_t> strokeLateness_;
  QSystemTrayIcon* tray_ = nullptr;
  bool compositor_ = false;
  bool transparencyAvailable_ = false;
  QTimer whereTimer_;
  QTimer autoColorTimer_;
  QTimer guideTimer_;
  int blinkCount_ = 0;
  QPoint dragOrigin_{-1, -1};
  QImage frame_;
  QImage lastMask_;
  QImage dbgPicture_;  // shown under the display by the debug command; null when hidden
};

}  // namespace uchiko
