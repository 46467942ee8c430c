// L_O_D: level of detail of objects that have a detailed and a coarse model.
//
// `mul` is the quality factor of distances measured from the world origin (used when there is
// no chase-camera viewpoint): the squared distance is divided by it before it is compared with
// the detail distances, so a smaller factor drops objects to their coarse model sooner. The
// graphics-quality switch sets it to 0.8 in low quality and to 1 otherwise.
#pragma once

class L_O_D {
 public:
  static inline float mul = 1;  // quality factor, 1 at start

  // Back to the program-start state (tests).
  static void resetStatics() { mul = 1; }
};
