#!/usr/bin/env bash
# Writes a small, realistic version-6 data folder for trying the import:
#   examples/make-example.sh [FOLDER]     (default: examples/Velmora 6)
# An existing folder's files of the same names are replaced.
set -euo pipefail
dir=${1:-"$(dirname "$0")/Velmora 6"}
mkdir -p "$dir"
command -v sqlite3 >/dev/null || { echo "make-example.sh needs the sqlite3 command (Debian package sqlite3)" >&2; exit 1; }

rm -f "$dir/Language.db"
sqlite3 "$dir/Language.db" <<'SQL'
CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT);
INSERT INTO Language VALUES
  ('Lobby.Title',      'Lobby',            'Salle',              'Lobby',             'Sala',              'Sala'),
  ('Lobby.RingGames',  'Ring Games',       'Parties cash',       'Cash-Spiele',       'Mesas de cash',     'Jogos a dinheiro'),
  ('Lobby.Tournaments','Tournaments',      'Tournois',           'Turniere',          'Torneos',           'Torneios'),
  ('Lobby.Login',      'Log in',           'Connexion',          'Anmelden',          'Entrar',            'Entrar'),
  ('Lobby.Logout',     'Log out',          'Déconnexion',        'Abmelden',          'Salir',             'Sair'),
  ('Table.Fold',       'Fold',             'Se coucher',         'Passen',            'Retirarse',         'Desistir'),
  ('Table.Check',      'Check',            'Parole',             'Schieben',          'Pasar',             'Passar'),
  ('Table.Call',       'Call',             'Suivre',             'Mitgehen',          'Igualar',           'Pagar'),
  ('Table.Raise',      'Raise',            'Relancer',           'Erhöhen',           'Subir',             'Aumentar'),
  ('Table.AllIn',      'All-in',           'Tapis',              'All-in',            'Todo',              'All-in'),
  ('Table.SitOut',     'Sit out',          'S''absenter',        'Aussetzen',         'Ausentarse',        'Ausentar-se'),
  ('Table.Muck',       'Muck',             NULL,                 NULL,                NULL,                NULL),
  ('Chat.Welcome',     'Welcome, %s!',     'Bienvenue, %s !',    'Willkommen, %s!',   '¡Bienvenido, %s!',  'Bem-vindo, %s!'),
  ('Chat.Timeout',     'Time left: %d s',  'Temps restant : %d s','Restzeit: %d s',   'Tiempo: %d s',      'Tempo: %d s'),
  ('Cashier.Balance',  'Balance',          'Solde',              'Kontostand',        'Saldo',             'Saldo'),
  ('Cashier.Rebuy',    'Rebuy',            'Recave',             'Rebuy',             'Recompra',          'Recompra'),
  ('Cashier.MaxBuyIn', 100,                100,                  100,                 100,                 100);
SQL
echo "Wrote a version-6 data folder: $dir"
