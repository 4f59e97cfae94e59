#pragma once
// Sets a procedure's "running" flag for as long as the procedure runs and clears it however the
// procedure is left, so that a stray exception cannot leave the flag set and lock the procedure out.

namespace ostrel {

class Laufmerker {
  public:
    explicit Laufmerker(bool& Merker) : m_Merker(Merker) { m_Merker = true; }
    ~Laufmerker() { m_Merker = false; }
    Laufmerker(const Laufmerker&) = delete;
    Laufmerker& operator=(const Laufmerker&) = delete;

  private:
    bool& m_Merker;
};

} // namespace ostrel
