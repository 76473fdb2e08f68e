#pragma once

#include "plugin/condition.h"

// Rules of either type in one line, named so that a name-less rule stands out.
inline Condition TypeA(int op, int w, int h, double hint) {
    Condition c;
    c._attName = "a";
    c._type = 0;
    c._cmbA = op;
    c._aw = w;
    c._ah = h;
    c._hint = hint;
    return c;
}

inline Condition TypeB(int w1, int h1, int op1, int op2, int w2, int h2, double hint, int type = 1) {
    Condition c;
    c._attName = "b";
    c._type = type;
    c._bw1 = w1;
    c._bh1 = h1;
    c._cmbB1 = op1;
    c._cmbB2 = op2;
    c._bw2 = w2;
    c._bh2 = h2;
    c._hint = hint;
    return c;
}
