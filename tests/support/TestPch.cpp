// Only here to carry the precompiled test headers every test reuses.
