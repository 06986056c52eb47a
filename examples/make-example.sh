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
rm -f "$dir/System.db"
sqlite3 "$dir/System.db" <<'SQL'
CREATE TABLE Settings (Property TEXT PRIMARY KEY, Value TEXT);
INSERT INTO Settings VALUES
  ('SiteName',           'Harbour Lights Card Room'),
  ('SiteURL',            'https://cards.harbourlights.example'),
  ('InternetIP',         'cards.harbourlights.example'),
  ('LobbyPort',          8087),
  ('MaxFPConnections',   200),
  ('MaxFPConnectionsIP', 8),
  ('LogRemote',          'Yes'),
  ('CustomCaption',      'Club number'),
  ('CustomDescription',  'Your membership number'),
  ('CustomMouseOver',    'Printed on your club card'),
  ('TableTextColorBack', '#1E1E1E'),
  ('TableTextColorTop',  '#F0F0F0'),
  ('AdminHash',          'D7A8FBB307D7809469CA9ABCB0082E4F8D5651E46D3CDB762D02D0BF37C9E592'),
  ('AdminPath',          'admin'),
  ('AdminTimeout',       20),
  ('AdminWhitelist',     '192.168.1.0/24'),
  ('AllowRemoteAdmin',   'No'),
  ('LoginChime',         'Yes'),
  ('APIHash',            'reports-Tr0ub4dor&3'),
  ('Currency',           'chips'),
  ('WelcomeMessage',     NULL);
SQL

rm -f "$dir/Accounts.db"
sqlite3 "$dir/Accounts.db" <<'SQL'
CREATE TABLE House (Name TEXT PRIMARY KEY, Value TEXT);
INSERT INTO House VALUES ('Rake', '1520.75'), ('Rake2', '0'), ('TFees', '340'), ('TFees2', '0');
CREATE TABLE Admin (Name TEXT PRIMARY KEY, Value TEXT);
INSERT INTO Admin VALUES ('Manager', 'Accounts,Chat,Tables'), ('Support', 'Chat');
CREATE TABLE Players (Player TEXT PRIMARY KEY, AdminProfile TEXT, Title TEXT, Level TEXT, RealName TEXT,
  PasswordHash TEXT, Gender TEXT, Location TEXT, Balance TEXT, Balance2 TEXT, LastReset TEXT, LastReset2 TEXT,
  Permissions TEXT, Tickets TEXT, ChipsTransfer TEXT, ChipsTransfer2 TEXT, ChipsAccept TEXT, ChipsAccept2 TEXT,
  Suspend TEXT, Chat TEXT, ChatColor1 TEXT, ChatColor2 TEXT, FirstLogin TEXT, LastLogin TEXT, Logins TEXT,
  Email TEXT, ValCode TEXT, Avatar TEXT, AvatarFile TEXT, Custom TEXT, Note TEXT, ERake TEXT, ERake2 TEXT,
  PRake TEXT, PRake2 TEXT, TFees TEXT, TFees2 TEXT);
INSERT INTO Players VALUES
  ('Marlow', 'Manager', 'Floor manager', '3', 'Ada Marlow', '5E884898DA28047151D0E56F8DC6292773603D0D6AABBDD62A11EF721D1542D8',
   'Female', 'Bristol', '12500', '0', '2024-01-01 00:00', '', 'Chat,Tables', '2', 'Yes', 'No', 'Yes', 'No',
   '', 'Yes', '#000080', '#FFFFFF', '2019-03-02 18:11', '2024-05-17 22:40', '1204', 'ada@harbourlights.example',
   '', '17', '', 'M-0001', 'Runs the Friday league', '310.50', '0', '97.25', '0', '120', '0'),
  ('Quinn', '', '', '1', 'Sam Quinn', '6B86B273FF34FCE19D6B804EFF5A3F5747ADA4EAA22F1D49C01E52DDB7875B4B',
   'Male', 'Cardiff', '880', '0', '', '', '', '0', 'No', 'No', 'Yes', 'No',
   '2024-06-01 12:00', 'Yes', '#800000', '#FFFFFF', '2021-11-20 09:02', '2024-05-30 19:15', '233', 'sam.quinn@mail.example',
   '', '4', '', 'M-0187', NULL, '42.00', '0', '11.10', '0', '15', '0'),
  ('Renée', '', 'Regular', '2', 'Renée Duval', 'D4735E3A265E16EEE03F59718B9B5D03019C07D8B6C51F90DA3A666EEC13AB35',
   'Female', 'Saint-Malo', '3075.5', '0', '', '', '', '1', 'Yes', 'No', 'Yes', 'No',
   '', 'Yes', '#006400', '#FFFFFF', '2022-07-14 20:30', '2024-05-31 23:59', '517', 'renee@exemple.example',
   '', '9', '', 'M-0242', '', '88.75', '0', '30.00', '0', '40', '0');
SQL

rm -f "$dir/PlayerNotes.db"
sqlite3 "$dir/PlayerNotes.db" <<'SQL'
CREATE TABLE Notes (Author TEXT, Subject TEXT, Color TEXT, Chat TEXT, Note TEXT, PRIMARY KEY (Author, Subject));
INSERT INTO Notes VALUES
  ('Marlow', 'Quinn',  '#FF0000', 'Yes', 'Calls too wide from the blinds; bluffs the river when checked to.'),
  ('Marlow', 'Renée',  '#008000', 'Yes', 'Tight and patient. Raises only with premium hands early in a tournament.'),
  ('Quinn',  'Marlow', '',        'No',  'Plays the Friday league. Très bon joueur — watch the check-raise.'),
  ('Renée',  'Quinn',  '#0000FF', 'Yes', NULL);
SQL

# The XML files of version 6: one element per line, CR LF line ends, UTF-8 with
# its byte-order mark (RingGames.xml, BuddyLists.xml) or Windows-1252 without one.
printf '\xef\xbb\xbf' > "$dir/RingGames.xml"
sed 's/$/\r/' >> "$dir/RingGames.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<RingGames>
  <RingGame>
    <GameID>Hold'em 1/2 NL</GameID>
    <Game>No Limit Hold'em</Game>
    <Seats>9</Seats>
    <SmallBlind>1</SmallBlind>
    <BigBlind>2</BigBlind>
    <MinBuyIn>40</MinBuyIn>
    <MaxBuyIn>200</MaxBuyIn>
    <Description>Friendly &amp; relaxed &lt;no limit&gt; – bring coffee</Description>
  </RingGame>
  <RingGame>
    <GameID>Omaha 5/10 PL</GameID>
    <Game>Pot Limit Omaha</Game>
    <Seats>6</Seats>
    <SmallBlind>5</SmallBlind>
    <BigBlind>10</BigBlind>
    <Password></Password>
  </RingGame>
</RingGames>
XML

sed 's/$/\r/' <<'XML' | iconv -f UTF-8 -t WINDOWS-1252 > "$dir/Tournaments.xml"
<?xml version="1.0" encoding="windows-1252"?>
<Tournaments>
  <Tournament>
    <GameID>Sunday Special</GameID>
    <Game>No Limit Hold'em</Game>
    <Seats>10</Seats>
    <Tables>5</Tables>
    <BuyIn>100+9</BuyIn>
    <StopOnChop>Yes</StopOnChop>
    <PropChop>0</PropChop>
    <Description>Guaranteed &quot;500 €&quot; prize pool</Description>
  </Tournament>
  <Tournament>
    <GameID>Turbo SNG</GameID>
    <Seats>6</Seats>
    <Tables>$1</Tables>
    <StopOnChop>Yes</StopOnChop>
    <PropChop>1</PropChop>
  </Tournament>
  <Tournament>
    <GameID>Freeroll</GameID>
    <Seats>9</Seats>
    <StopOnChop>No</StopOnChop>
  </Tournament>
</Tournaments>
XML

printf '\xef\xbb\xbf' > "$dir/BuddyLists.xml"
sed 's/$/\r/' >> "$dir/BuddyLists.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<BuddyLists>
  <List>
    <Name>Friday League</Name>
    <Buddy>Marlow</Buddy>
    <Buddy>Quinn</Buddy>
    <Buddy>Renée</Buddy>
  </List>
  <List>
    <Name>Admins &amp; Hosts</Name>
    <Buddy>host@example.com</Buddy>
  </List>
  <List>
    <Name>Empty</Name>
  </List>
</BuddyLists>
XML

sed 's/$/\r/' <<'XML' | iconv -f UTF-8 -t WINDOWS-1252 > "$dir/Blacklist.xml"
<?xml version="1.0" encoding="windows-1252"?>
<Blacklists>
  <Blacklist>
    <Date>2023-04-01 21:14</Date>
    <Player>Spammer42</Player>
    <IP>203.0.113.7</IP>
    <PC>A1B2-C3D4</PC>
    <Match>Player</Match>
    <Note>Chat spam &amp; abuse</Note>
  </Blacklist>
  <Blacklist>
    <Date>2023-06-12 08:02</Date>
    <IP>198.51.100.23</IP>
    <Match>IP</Match>
    <Note>Collusion ring — see café table log</Note>
  </Blacklist>
</Blacklists>
XML

echo "Wrote a version-6 data folder: $dir"
