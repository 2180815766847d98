// Effect_6, the show's sixth part: creatures that beat, change, die and divide.
#include "effects/creatures.h"

#include <cstdlib>
#include <cstring>

#include "driver/driver.h"

// The grid is indexed [col][row]. Every cell starts alive in state 0, with type 0..6, a countdown
// of 10..109 and a pulse period of 20..49.
void Eff6_Luo(Eff6_Ruudukko& otuk) {
  for (int row = 0; row < kEff6Rows; ++row) {
    for (int col = 0; col < kEff6Cols; ++col) {
      Eff6_Otus& c = otuk[col][row];
      c.olem = 1;
      c.type = show::random(7);
      c.vaihe = 0;
      c.jalj = show::random(100) + 10;
      c.pulse = show::random(30) + 20;
    }
  }
}

void Eff6_Paivita(Eff6_Ruudukko& otuk, int col, int row) {
  Eff6_Otus& c = otuk[col][row];
  if (c.olem == 0 || c.vaihe == 4) return;
  // A creature acts only when its countdown jalj reaches 0. Empty cells and cells in state 4 never
  // count down.
  if (--c.jalj > 0) return;

  // In state 0 the expiry moves the creature to the next of its 7 types, from 6 back to 0.
  if (c.vaihe == 0) c.type = (c.type + 1) % 7;
  if (c.vaihe == 1 || c.vaihe == 2) {
    // State 1 divides to the left and state 2 to the right. The cell reserved there (state 4)
    // becomes a state-0 creature of this type, and the parent goes back to state 0.
    Eff6_Otus& child = otuk[c.vaihe == 1 ? col - 1 : col + 1][row];
    child.vaihe = 0;
    child.jalj = show::random(100) + 10;
    child.type = c.type;
    c.vaihe = 0;
    c.jalj = show::random(100) + 10;
  }
  if (c.vaihe == 3) c.olem = 0;

  // The number is drawn before the death check, so a creature that has just died still takes one
  // value from the generator. Moving this line would change every later draw.
  const int d = show::random(12);
  if (c.olem == 0) return;
  // One chance in 12 to start dying, which lasts 30..69 ticks.
  if (d == 0) {
    c.vaihe = 3;
    c.jalj = show::random(40) + 30;
    return;
  }
  c.vaihe = 0;
  c.jalj = show::random(100) + 10;
  // An empty left neighbour is taken first and reserved with state 4, so it is neither updated nor
  // drawn until the division ends.
  if (col > 0 && otuk[col - 1][row].olem == 0) {
    c.vaihe = 1;
    c.jalj = show::random(30) + 50;
    otuk[col - 1][row].olem = 1;
    otuk[col - 1][row].vaihe = 4;
  }
  // The right side is tried only when the left was not taken, i.e. the state is still 0.
  if (col <= 3 && c.vaihe == 0 && otuk[col + 1][row].olem == 0) {
    c.vaihe = 2;
    c.jalj = show::random(30) + 50;
    otuk[col + 1][row].olem = 1;
    otuk[col + 1][row].vaihe = 4;
  }
}

// Gives 0, 1 or 2 draws for one cell at frame f.
int Eff6_Asettele(const Eff6_Otus& c, int col, int row, int f, Eff6_Piirto out[2]) {
  if (c.olem == 0 || c.vaihe == 4) return 0;
  const int X = 64 * col;
  const int Y = 66 * row;

  // The heartbeat: once per period the creature swells around its middle.
  const int v = f % c.pulse - c.pulse / 2;
  const int av = std::abs(v);
  int size = 60;
  int d = 0;
  if (av <= 3) {
    size = 68 - 2 * av;
    d = av - 4;
  }

  Eff6_Piirto one;
  one.x = X + d;
  one.y = Y + d;
  one.percenti = size;
  switch (c.vaihe) {
    case 0:
      // During the last 9 ticks before a type change, percent climbs from 100 (jalj 9) to 900
      // (jalj 1).
      if (c.jalj <= 9) one.percent = 1000 - 100 * c.jalj;
      out[0] = one;
      return 1;
    case 1:
    case 2: {
      // A division runs 50..79 ticks, and the creature looks whole until 63 are left.
      if (c.jalj >= 64) {
        out[0] = one;
        return 1;
      }
      // a grows from 1 to 64 as jalj falls. For example, in state 2 with X = 64 and a = 32, the
      // cut falls at 112 and the right half is drawn at 96 + d.
      const int a = 64 - c.jalj;
      Eff6_Piirto left = one;
      Eff6_Piirto right = one;
      if (c.vaihe == 1) {
        const int cut = X - a / 2 + 32;
        left.x = X - a + d;
        left.mrightx = cut;
        right.x = X - a + d + (a + 64) / 2;
        right.mleftx = cut;
      } else {
        const int cut = X + (a + 64) / 2;
        left.mrightx = cut;
        right.x = X + a + d;
        right.mleftx = cut;
      }
      out[0] = left;
      out[1] = right;
      return 2;
    }
    case 3:
      one.percenti = 60;
      // The bottom clip Y + min(jalj, 40) rises as the countdown runs out, so a dying creature
      // vanishes from the bottom upward.
      one.mdowny = Y + (c.jalj > 39 ? 40 : c.jalj);
      out[0] = one;
      return 1;
    default:
      return 0;
  }
}

Effect_6::Effect_6() {
  // The grid takes its random draws before anything is loaded.
  Eff6_Luo(otuk);
  CutMorphChain(*LoadPicture("TECCNO.PZX", 8 * 100, 100), 100, 100, true, "tecno", kuvat, mfs, ConsoleText);
  MorphWindowWholeScreen();
  Paletti("TECCNO.pzx", pal, nullptr);
  antialias = LoadColourTable("TECCNO.dat", "Teccno.dat puuttuu\n\r");
}

Effect_6::~Effect_6() = default;

void Effect_6::Piirra(int col, int row, int f) {
  const Eff6_Otus& c = otuk[col][row];
  Eff6_Piirto draws[2];
  const int n = Eff6_Asettele(c, col, row, f, draws);
  MorphWindow window = CurrentMorphWindow();
  for (int i = 0; i < n; ++i) {
    const Eff6_Piirto& p = draws[i];
    // Each draw clips through the morph window. Afterwards the window is set to the full 320 x 200
    // screen, not back to what it was before.
    window.left = p.mleftx;
    window.right = p.mrightx;
    window.down = p.mdowny;
    SetMorphWindow(window);
    // type is 0..6, so frames type and type + 1 (at most 7) are morphed by percent.
    mfs[c.type]->Ruudulle(p.x, p.y, kuvat[c.type].get(), kuvat[c.type + 1].get(), p.percent, puskuri, pal,
                          antialias.get(), p.percenti, 1);
    window.left = 0;
    window.right = 319;
    window.down = 199;
    SetMorphWindow(window);
  }
}

void Effect_6::Frame(int f, int frames) {
  // Fades in over the first 100 frames and out over the last 100. Between them the palette is left
  // as the fade-in last wrote it.
  if (f <= 100) TummennettuPaletti(pal, f);
  if (f + 100 >= frames) TummennettuPaletti(pal, frames - f);
  std::memset(puskuri, 255, 64000);
  for (int row = 0; row < kEff6Rows; ++row) {
    // Every cell is updated before any is drawn, so the drawing sees one finished step of the
    // grid.
    for (int col = 0; col < kEff6Cols; ++col) Eff6_Paivita(otuk, col, row);
  }
  for (int row = 0; row < kEff6Rows; ++row) {
    for (int col = 0; col < kEff6Cols; ++col) Piirra(col, row, f);
  }
}

void Effect_6::Show(int frames) {
  // Starts from black, so the first frame does not flash at full colour.
  TummennettuPaletti(pal, 0);
  auto tim = std::make_unique<Timer>();
  for (int f = 1; f <= frames && !KeyWaiting(); ++f) {
    Frame(f, frames);
    Present();
    tim->WaitUntil(f);
  }
  tim.reset();
  // The key that stopped the loop is read here, so an Esc is counted in demoend.
  if (KeyWaiting()) Nappi();
}
