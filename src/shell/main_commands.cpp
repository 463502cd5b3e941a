// The popup menu, its commands and the settings of the main window.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QUrl>

#include "flow/auto_test.h"
#include "flow/cell_text.h"
#include "flow/global.h"
#include "platform/file_system.h"
#include "records/record_store.h"
#include "shell/boot_dlg.h"
#include "shell/main_window.h"
#include "shell/log_dlg.h"
#include "shell/metro_dlg.h"
#include "shell/rank_dlg.h"
#include "shell/weak_statis_dlg.h"
#include "weakness/analysis.h"
#include "shell/select_file_dlg.h"
#include "support/encoding.h"
#include "shell/qt_text.h"
#include "sources/stage.h"
#include "sources/stage_sample.h"
#include "sources/select_tree.h"
#include "support/message_box.h"
#include "support/to_str.h"

namespace uchiko {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// `tag` is the value stored in the action's data and compared with the rule: length in characters
// for list 0, miss limit for list 1 (100 on the unlimited entry), and 0 or 1 for backspace in list
// 2.
struct TRuleItem {
  const char* caption;
  const char* shortcut;
  int tag;
};

// The first entry of each table starts checked, until LoadSettings checks the stored rule.
const TRuleItem kLengthItems[] = {
    {"50文字", "Ctrl+S", 50},     {"100文字", "Ctrl+T", 100},   {"200文字", "Ctrl+U", 200},
    {"400文字", "Ctrl+M", 400},   {"2000文字", "Ctrl+L", 2000}, {"42195文字耐久", "Ctrl+E", 42195},
};
const TRuleItem kMissItems[] = {
    {"&1. 王子 (無制限)", "Ctrl+1", 100}, {"&2. 甘口 (10%)", "Ctrl+2", 10},
    {"&3. 中辛 (4%)", "Ctrl+3", 4},       {"&4. 辛口 (1%)", "Ctrl+4", 1},
    {"&5. 激辛 (ノーミス)", "Ctrl+5", 0},
};
const TRuleItem kBsItems[] = {
    {"&1. なし (簡単)", "Ctrl+Backspace", 0},
    {"&2. あり (実践)", "Ctrl+Shift+Backspace", 1},
};

// Every action below `a` (a submenu's items, recursively).
void ForEachBelow(QAction* a, const std::function<void(QAction*)>& f) {
  // Depth first: each action is passed to `f` before the items of its own submenu; an action
  // without a submenu visits nothing.
  if (QMenu* m = a->menu())
    for (QAction* sub : m->actions()) {
      f(sub);
      ForEachBelow(sub, f);
    }
}

}  // namespace

void TUchikoForm::BuildMenu() {
  popup_ = new QMenu(this);
  // A null handler connects nothing; the rule items connect their own lambda instead.
  auto item = [this](QMenu* menu, const char* caption, const char* shortcut,
                     void (TUchikoForm::*handler)()) {
    QAction* a = menu->addAction(U(caption));
    // A null or empty shortcut leaves the action without a key.
    if (shortcut && *shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    // Shortcuts work while the window has the focus, menu closed.
    addAction(a);
    if (handler) connect(a, &QAction::triggered, this, handler);
    return a;
  };
  // Every submenu's action goes into topItems_, so UpdateMenus can disable the whole submenu
  // during a run.
  auto submenu = [this](const char* caption) {
    QMenu* m = popup_->addMenu(U(caption));
    topItems_.push_back(m->menuAction());
    return m;
  };

  open1_ = item(popup_, "問題を選ぶ(&O)", "Ctrl+O", &TUchikoForm::Open1Click);
  gameEsc1_ = item(popup_, "練習を中断(&Q)", "Esc", &TUchikoForm::GameEsc1Click);
  topItems_.push_back(open1_);
  topItems_.push_back(gameEsc1_);
  popup_->addSeparator();

  // The index of each entry is the list number used by RuleItemClick, CheckRuleItems and
  // CheckedPosition: 0 length, 1 misses, 2 backspace.
  const std::pair<const char*, std::pair<const TRuleItem*, size_t>> lists[3] = {
      {"文字数(&C)", {kLengthItems, std::size(kLengthItems)}},
      {"ミス数(&M)", {kMissItems, std::size(kMissItems)}},
      {"修正(&B)", {kBsItems, std::size(kBsItems)}},
  };
  for (int list = 0; list < 3; ++list) {
    QMenu* m = submenu(lists[list].first);
    // The group is exclusive, so checking one item of a list unchecks the others.
    ruleGroups_[list] = new QActionGroup(this);
    for (size_t i = 0; i < lists[list].second.second; ++i) {
      const TRuleItem& r = lists[list].second.first[i];
      QAction* a = item(m, r.caption, r.shortcut, nullptr);
      a->setCheckable(true);
      a->setData(r.tag);
      a->setChecked(i == 0);
      ruleGroups_[list]->addAction(a);
      ruleLists_[list].push_back(a);
      // The rule items have no handler from `item`, so they call CommandStarts here before
      // changing the rule.
      connect(a, &QAction::triggered, this, [this, list, a] {
        CommandStarts();
        RuleItemClick(list, a);
      });
    }
  }
  popup_->addSeparator();

  QMenu* setting = submenu("設定(&S)");
  stayTop1_ = item(setting, "前面表示(&T)", "Alt+T", &TUchikoForm::StayTop1Click);
  stayTop1_->setCheckable(true);
  // Checked by default; LoadSettings overwrites it with the stored value.
  stayTop1_->setChecked(true);
  item(setting, "フォント(&F)", "Alt+F", &TUchikoForm::Font1Click);
  item(setting, "表示幅(&D)", "Alt+D", &TUchikoForm::DispLen1Click);
  setting->addSeparator();
  item(setting, "ローマ字orカナ設定(&R)", "Alt+R", &TUchikoForm::Roma1Click);
  item(setting, "苦手単語の基準(&W)", "Alt+W", &TUchikoForm::Weak1Click);
  item(setting, "苦手単語の克服回数(&C)", "Alt+C", &TUchikoForm::WeakClear1Click);

  QMenu* misc = submenu("その他(&O)");
  // Kept so ApplyDebugOutput can take its Home key away while the memo is visible.
  hide1_ = item(misc, "隠す(&H)", "Home", &TUchikoForm::Hide1Click);
  item(misc, "成長記録(&L)", "Alt+L", &TUchikoForm::Log1Click);
  item(misc, "ランキング(&R)", "Alt+K", &TUchikoForm::Rank1Click);
  item(misc, "苦手の分析(&A)", "Alt+A", &TUchikoForm::WeakStatis1Click);
  item(misc, "メトロノーム(&M)", "Alt+M", &TUchikoForm::Metro1Click);
  item(misc, "ドコに行った!? (&P)", "Alt+P", &TUchikoForm::WhereIs1Click);

  QMenu* help = submenu("ヘルプ(&H)");
  item(help, "Uchiko説明書(&C)", "F1", &TUchikoForm::Help1Click);
  item(help, "バージョン情報(&A)", nullptr, &TUchikoForm::Version1Click);

  QMenu* debug = submenu("デバッグ(&D)");
  // The debug submenu is already in topItems_ through `submenu`; debug1_ lets it be hidden and
  // disabled separately.
  debug1_ = debug->menuAction();
  item(debug, "問題生成テスト(&T)", "F2", &TUchikoForm::StageTest1Click);
  item(debug, "DbgTest", "F3", &TUchikoForm::DbgTest1Click);
  item(debug, "記録Reader", "F9", &TUchikoForm::Reader1Click);
  item(debug, "エージングテスト", "F6", &TUchikoForm::Aging1Click);

  popup_->addSeparator();
  QAction* exit1 = item(popup_, "終了(&X)", "Alt+F4", &TUchikoForm::Exit1Click);
  topItems_.push_back(exit1);
  // These stay enabled during a run: stopping the run, exiting, and the settings, misc and help
  // submenus. Open, the rule lists and the debug menu are not among them.
  alwaysEnabled_ = {gameEsc1_, exit1, setting->menuAction(), misc->menuAction(),
                    help->menuAction()};
  // The debug menu starts hidden until LoadSettings applies the stored setting.
  ApplyDebugMenu(false);
}

void TUchikoForm::SetTopEnabled(QAction* top, bool enabled) {
  auto set = [enabled](QAction* a) { a->setEnabled(enabled); };
  set(top);
  // A shortcut must not reach an item whose parent is disabled.
  ForEachBelow(top, set);
}

void TUchikoForm::UpdateMenus() {
  // `r` holds the SF_IN_RUN bit itself, not 0 or 1; LoadSettings stores -1 in lastInRun_ so the
  // next call always applies.
  const int r = main_.GetFlags() & SF_IN_RUN;
  if (r == lastInRun_) return;
  lastInRun_ = r;
  open1_->setVisible(r == 0);
  gameEsc1_->setVisible(r != 0);
  // Order matters: every top item is set first, the always-enabled ones are re-enabled next, and a
  // disabled debug menu is turned off last.
  for (QAction* top : topItems_) SetTopEnabled(top, r == 0);
  for (QAction* a : alwaysEnabled_) SetTopEnabled(a, true);
  if (!debugMenuEnabled_) SetTopEnabled(debug1_, false);
}

void TUchikoForm::ApplyDebugMenu(bool enabled) {
  debugMenuEnabled_ = enabled;
  debug1_->setVisible(enabled);
  ForEachBelow(debug1_, [enabled](QAction* a) { a->setVisible(enabled); });
  // Enabled only when it is switched on and no run is in progress.
  SetTopEnabled(debug1_, enabled && (main_.GetFlags() & SF_IN_RUN) == 0);
}

void TUchikoForm::ApplyDebugOutput(bool shown) {
  debugOutputShown_ = shown;
  memo_->setVisible(shown);
  // Home belongs to the memo's caret while the memo is there.
  hide1_->setShortcut(shown ? QKeySequence() : QKeySequence(Qt::Key_Home));
  Repaint();
}

int TUchikoForm::CheckedPosition(int list) const {
  for (size_t i = 0; i < ruleLists_[list].size(); ++i)
    if (ruleLists_[list][i]->isChecked()) return static_cast<int>(i);
  // 0 when no item of the list is checked.
  return 0;
}

void TUchikoForm::CheckRuleItems(const TRule& rule) {
  // A rule value that matches no tag leaves that list's previous check: a stored length of 300
  // keeps whatever length item was checked.
  const int values[3] = {static_cast<int>(rule.len), static_cast<int>(rule.err), rule.bs ? 1 : 0};
  for (int list = 0; list < 3; ++list)
    for (QAction* a : ruleLists_[list])
      if (a->data().toInt() == values[list]) a->setChecked(true);
}

// Only the first command after a guide clears it and wakes the loop; once guideCount_ is 0, later
// calls do nothing.
void TUchikoForm::CommandStarts() {
  if (guideCount_ != 0) {
    guideCount_ = 0;
    Repaint();
    WakeNow();
  }
}

// ---------------------------------------------------------------- settings

TSettings TUchikoForm::CurrentSettings() const {
  // Snapshot of the window and main_ state; LoadSettings uses it as the defaults for keys the file
  // lacks, and SaveSettings writes it.
  TSettings s;
  s.x = x();
  s.y = y();
  s.stayTop = stayTop1_->isChecked();
  s.stageFile = main_.SourceFileName();
  s.recent = SplitRecent(selectDlg_->recent.Text());
  s.romaFile = main_.KeyMethodFile();
  s.rule = main_.GetRule();
  s.weakTime = main_.GetWeakCriterion();
  s.weakCount = main_.GetOvercomeThreshold();
  s.font = main_.GetFont();
  s.width = static_cast<unsigned>(main_.GetDispWidth());
  return s;
}

void TUchikoForm::LoadSettings() {
  CIniFile ini(SettingsFileName(), CIniFile::kWriteAtEnd);
  // What is in force now is the default of every key the file lacks.
  TSettings s = CurrentSettings();
  // A missing or zero font size falls back to 14.
  if (s.font.size <= 0) s.font.size = 14;
  ReadSettings(ini, s);

  ApplyDebugMenu(s.debugMenu);
  // Hand-set: the metronome's strokes are traced for measuring their timing.
  metroTrace_ = ini.ReadInteger("debug", "MetroTrace", 0) != 0;
  pollingLoop_ = ini.ReadInteger("debug", "PollingLoop", 0) != 0;
  ApplyDebugOutput(s.debugOutput);
  move(s.x, s.y);
  stayTop1_->setChecked(s.stayTop);
  ApplyStayOnTop(s.stayTop);
  selectDlg_->recent.Load(JoinRecent(s.recent));
  CheckRuleItems(s.rule);
  main_.SetRule(s.rule);
  main_.SetFont(s.font);
  // Widths above 1000 are cut to 1000 before the conversion to int.
  main_.SetDispWidth(static_cast<int>(std::min<unsigned>(s.width, 1000)));
  // The rule and font are set first, so the source opens under them.
  main_.OpenSource(s.stageFile, ShowInfo | ShowProgress);
  main_.LoadKeyMethod(s.romaFile);
  main_.SetWeakCriterion(s.weakTime);
  main_.SetOvercomeThreshold(s.weakCount);
  // Forces UpdateMenus to apply its state even when the run flag has not changed.
  lastInRun_ = -1;
  UpdateMenus();
  Repaint();
}

void TUchikoForm::SaveSettings() {
  // Nothing before the window was first shown: a window closed during start-up must not
  // overwrite the user's file.
  if (!handlerInstalled_ || !firstIdleDone_) return;
  CIniFile ini(SettingsFileName(), CIniFile::kWriteAtEnd);
  WriteSettings(ini, CurrentSettings());
}

// ---------------------------------------------------------------- commands

namespace {

// The layout lines of a selection dialog; a message and false when the file cannot be read.
bool ReadLayout(const char* utf8Path, strs& lines) {
  const str path = Utf8ToSjis(utf8Path);
  // ReadLines returns 0 on success; any other value shows the message and returns false.
  if (ReadLines(lines, path) == 0) return true;
  ShowMessage(path + Utf8ToSjis(" を読めません。"), Utf8ToSjis("エラー"), MsgIcon::Error);
  return false;
}

}  // namespace

void TUchikoForm::Open1Click() {
  CommandStarts();
  // Ignored while a source is loading.
  if (loading_) return;
  strs lines;
  if (!ReadLayout("問題\\_SelectFile.txt", lines)) return;
  strs extra;
  str error;
  if (!WeakFolderPaths(extra, &error)) {
    ShowMessage(error, Utf8ToSjis("エラー"), MsgIcon::Error);
    return;
  }
  const str root = Utf8ToSjis("問題");
  selectDlg_->setWindowTitle(U("問題を選んでください"));
  selectDlg_->SetLines(lines);
  selectDlg_->AddPaths(extra);
  // The source keeps an absolute name; the tree's paths are relative to the problem folder.
  selectDlg_->currentPath = RelativePath(StoredPath(main_.SourceFileName()), root);
  selectDlg_->Prepare();
  // selectDlg_ is kept between calls (it also holds the recent list), whereas Roma1Click builds a
  // new dialog each time.
  if (RunDialog(*selectDlg_) != QDialog::Accepted) return;
  main_.OpenSource(JoinPath(root, selectDlg_->currentPath), ShowInfo | ShowProgress);
  AdaptColors(true);
  SaveSettings();
}

void TUchikoForm::Roma1Click() {
  CommandStarts();
  strs lines;
  if (!ReadLayout("ローマ字\\_SelectFile.txt", lines)) return;
  const str root = Utf8ToSjis("ローマ字");
  TSelectFileDlg dialog(this);
  dialog.setWindowTitle(U("入力方式を選んでください"));
  dialog.SetLines(lines);
  dialog.currentPath = RelativePath(StoredPath(main_.KeyMethodFile()), root);
  dialog.Prepare();
  if (RunDialog(dialog) != QDialog::Accepted) return;
  main_.LoadKeyMethod(JoinPath(root, dialog.currentPath));
  AdaptColors(true);
  SaveSettings();
}

void TUchikoForm::GameEsc1Click() {
  // Sends Escape to main_ as a key press, so stopping works exactly as it does from the keyboard.
  Deliver(main_.OnKey(TKeyState(kVkEscape)));
}

// The tag goes into the field its list selects: choosing "2000文字" sets r.len to 2000. The rule is
// saved and redrawn at once.
void TUchikoForm::RuleItemClick(int list, QAction* a) {
  a->setChecked(true);
  TRule r = main_.GetRule();
  const int tag = a->data().toInt();
  if (list == 0) r.len = static_cast<uint32_t>(tag);
  if (list == 1) r.err = static_cast<uint32_t>(tag);
  if (list == 2) r.bs = tag != 0;
  main_.SetRule(r);
  SaveSettings();
  Repaint();
  WakeNow();
}

void TUchikoForm::StayTop1Click() {
  CommandStarts();
  ApplyStayOnTop(stayTop1_->isChecked());
  SaveSettings();
}

void TUchikoForm::Font1Click() {
  CommandStarts();
  TFontDesc desc = main_.GetFont();
  QFont initial(QString::fromStdString(SjisToUtf8(desc.name)));
  // The stored name is replaced by the mapped font when ToQFont yields a non-empty family.
  if (const QFont mapped = ToQFont(desc, false); !mapped.family().isEmpty()) initial = mapped;
  // The dialog needs a positive size: 0 or less becomes 14.
  initial.setPointSize(desc.size > 0 ? desc.size : 14);
  QFontDialog dialog(initial, this);
  dialog.setOptions(QFontDialog::MonospacedFonts);
  dialog.setWindowTitle(U("フォント"));
  if (RunDialog(dialog) != QDialog::Accepted) return;
  const QFont f = dialog.selectedFont();
  desc.name = FromQString(f.family());
  desc.size = f.pointSize() > 0 ? f.pointSize() : 14;
  // The style bits are rebuilt only from the chosen font, so unchecked styles are cleared.
  desc.style = 0;
  if (f.bold()) desc.style |= TFontDesc::kBold;
  if (f.italic()) desc.style |= TFontDesc::kItalic;
  if (f.underline()) desc.style |= TFontDesc::kUnderline;
  if (f.strikeOut()) desc.style |= TFontDesc::kStrikeOut;
  desc.charset = 1;
  // The text colour follows the window's current palette, not the dialog's choice.
  desc.color = FromRgb(palette().color(QPalette::WindowText).rgb());
  main_.SetFont(desc);
  AdaptColors(true);
  SaveSettings();
}

bool TUchikoForm::AskNumber(const char* caption, const QString& prompt, QString& value) {
  QInputDialog dialog(this);
  dialog.setWindowTitle(U(caption));
  dialog.setLabelText(prompt);
  dialog.setTextValue(value);
  dialog.setOkButtonText(QStringLiteral("OK"));
  dialog.setCancelButtonText(U("キャンセル"));
  if (RunDialog(dialog) != QDialog::Accepted) return false;
  value = dialog.textValue();
  return true;
}

void TUchikoForm::DispLen1Click() {
  CommandStarts();
  const int current = main_.GetDispWidth();
  QString value = QString::number(current);
  const QString prompt = U("Uchikoの横幅を、半角英数の文字数で指定します。\n") +
                         U("%1～%2 の範囲で指定してください。").arg(4).arg(99);
  if (!AskNumber("表示幅", prompt, value)) return;
  const int n = WidthFromEntry(value.trimmed().toStdString(), current);
  // SetDispWidth runs only for a changed value; repaint and save happen either way.
  if (n != current) main_.SetDispWidth(n);
  Repaint();
  SaveSettings();
}

void TUchikoForm::Weak1Click() {
  CommandStarts();
  const double current = main_.GetWeakCriterion();
  // Shown with two decimals, for example "1.50".
  QString value = QString::asprintf("%.2f", current);
  const QString prompt = U(
      "平均速度から推定した時間と、実際にかかった時間の差を求め、差が平均速度の (判定基準) 倍 "
      "以上なら、その単語は「苦手」とします。ただしミスした単語は必ず苦手とします。\n\n(例) "
      "平均速度が 1.0[文字/秒] ・基準が 1.5 のとき、ある 6 文字の単語に 7.5秒以上かかれば 苦手 "
      "となります。\n\n");
  if (!AskNumber("苦手単語の判定基準", prompt, value)) return;
  // The parser gets the current value along with the trimmed entry.
  main_.SetWeakCriterion(CriterionFromEntry(value.trimmed().toStdString(), current));
  SaveSettings();
}

void TUchikoForm::WeakClear1Click() {
  CommandStarts();
  const int current = main_.GetOvercomeThreshold();
  QString value = QString::number(current);
  const QString prompt = U(
      "苦手単語を何回クリアしたら削除するかを設定します。\n\nミスせずに、平均速度くらいの速度で"
      "入力できればクリア回数が +1 されます。ミスしたり遅すぎたりするとクリア回数は -1 "
      "されます。\n");
  if (!AskNumber("苦手単語の克服回数", prompt, value)) return;
  main_.SetOvercomeThreshold(ThresholdFromEntry(value.trimmed().toStdString(), current));
  SaveSettings();
}

void TUchikoForm::Hide1Click() {
  CommandStarts();
  // Without a tray icon nothing could show a hidden window again: it goes to the taskbar.
  if (tray_) hide();
  else showMinimized();
}

void TUchikoForm::Log1Click() {
  CommandStarts();
  // Created on first use and kept as a child of the window; SetSource runs every time so each
  // showing loads the current file and rule.
  if (!logDlg_) logDlg_ = new TLogDlg(this);
  logDlg_->SetSource(main_.SourceFileName(), main_.GetRule());
  RunDialog(*logDlg_);
}

void TUchikoForm::Rank1Click() {
  CommandStarts();
  if (!rankDlg_) rankDlg_ = new TRankDlg(this);
  rankDlg_->Reload(main_.SourceFileName(), main_.GetRule());
  RunDialog(*rankDlg_);
}

void TUchikoForm::WeakStatis1Click() {
  CommandStarts();
  if (!weakStatisDlg_) {
    // The callbacks read main_ each time they run, so the dialog always sees the source open now
    // and can open another one with no flags.
    const TClearContext context{Global().statisEnglish, Global().statisJapanese,
                                [this] { return main_.SourceFileName(); },
                                [this](const str& path) { main_.OpenSource(path, 0); }};
    weakStatisDlg_ = new TWeakStatisDlg(context, this);
  }
  RunDialog(*weakStatisDlg_);
  // The analysis dialog can open a different source, so the window is redrawn after it closes.
  Repaint();
}

void TUchikoForm::Metro1Click() {
  CommandStarts();
  if (!metroDlg_) metroDlg_ = new TMetroDlg(Metro(), this);
  RunDialog(*metroDlg_);
}

void TUchikoForm::WhereIs1Click() {
  CommandStarts();
  if (QScreen* s = screen()) {
    const QRect a = s->availableGeometry();
    // Centres on the available area: a 1920×1040 area and a 400×200 window give (760, 420).
    move(a.left() + (a.width() - width()) / 2, a.top() + (a.height() - height()) / 2);
  }
  showNormal();
  raise();
  AdaptColors(true);
  // Restarts the blinking from zero on each call.
  blinkCount_ = 0;
  whereTimer_.start();
  Repaint();
}

void TUchikoForm::Help1Click() {
  CommandStarts();
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(NativePath("Manual.html"))));
}

void TUchikoForm::Version1Click() {
  CommandStarts();
  // Without a boot dialog there is nothing to show.
  if (!boot_) return;
  // Turned into the bordered dialog before it is run, so the start-up sequence is not repeated.
  boot_->MakeOrdinary();
  RunDialog(*boot_);
}

void TUchikoForm::StageTest1Click() {
  // Debug commands do not call CommandStarts, so a guide on screen stays.
  const str path = StageTest(Global().stage, main_.GetRule().len);
  if (!path.empty())
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(NativePath(path))));
}

void TUchikoForm::DbgTest1Click() {
  // Toggles: a loaded picture is dropped, otherwise the file is loaded.
  if (!dbgPicture_.isNull()) {
    dbgPicture_ = QImage();
  } else {
    const QString path = QString::fromStdString(NativePath(Utf8ToSjis("ローマ字\\nicola.bmp")));
    if (!dbgPicture_.load(path)) {
      ShowMessage(Utf8ToSjis("ローマ字\\nicola.bmp を読めません。"), Utf8ToSjis("エラー"), MsgIcon::Error);
      // A failed load leaves the picture null, so the next call tries loading again.
      dbgPicture_ = QImage();
    }
  }
  Repaint();
}

void TUchikoForm::Reader1Click() {
  // The clipboard text is converted with FromQString and decoded by ReadRecordLine into a message.
  const str line = FromQString(QGuiApplication::clipboard()->text());
  ShowMessage(ReadRecordLine(line), Utf8ToSjis("メッセージ"));
}

void TUchikoForm::Aging1Click() {
  AutoTest().StartEndurance();
  WakeNow();
}

void TUchikoForm::Exit1Click() { close(); }

}  // namespace uchiko
