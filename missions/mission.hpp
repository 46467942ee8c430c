// Mission: the controller of a mission scene (spawns, objectives, success and failure).
//
// Only what the player controls call exists so far, and it does nothing: the failure sequence
// (PrepareGameOver, then GameOver, which shows the reason and the failure screen) is filled in
// when the mission runtime arrives.
#pragma once

class Mission {
 public:
  // Freezes the objectives and lets the failure screen get ready.
  static void PrepareGameOver() {}
  // Ends the mission as failed ("tFailReason_PlaneDestroyed" for a lost plane).
  static void GameOver() {}
};
