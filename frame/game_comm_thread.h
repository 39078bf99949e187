// CGameCommThread: the communication thread. It relays every server message
// to the main window in arrival order (or frees it while no window is named),
// owns the wait dialog, and takes the hall's sign replies while the UI thread
// waits in RequestSign.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "frame/comm_wait_dlg.h"
#include "frame/hall_copy_data.h"
#include "frame/wait_dlg_window.h"
#include "net/qmt_socket.h"
#include "platform/hall.h"
#include "platform/threads.h"
#include "session/game_links.h"

class CGameApp;

class CGameCommThread : public GameCommLink {
 public:
  explicit CGameCommThread(CGameApp& app);
  // A thread that did not end when asked is let go: its state stays alive
  // until it ends by itself.
  ~CGameCommThread() override;

  bool Start() override;
  bool PostThreadMessage(uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  bool WaitForEnd(uint32_t timeoutMs) override;
  platform::HallHandle GetWaitDialogHandle() const override;
  QmtMessageSink* GetNetSink() override;

  // For tests and diagnostics.
  const CCommWaitDlg& WaitDialog() const;
  // The dialog's window, drawn on the UI thread (null before Start).
  CWaitDlgWindow* WaitWindow() const { return view_.get(); }
  bool IsRunning() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::unique_ptr<CWaitDlgWindow> view_;
  int pumpHook_ = 0;
};
