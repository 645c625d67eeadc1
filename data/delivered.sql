-- The delivered category rows: 24 tabs and the resident-cartridge row.
-- "Everything" has no folder of its own: its rows come from the whole Atari
-- folder through the rebuild's "Everything" box.
INSERT INTO Tabs (TabCode, TabName, TabSource) VALUES
  (1,  'Games',            'D:\Atari\Games\'),
  (2,  'Demos',            'D:\Atari\Demos\'),
  (3,  'Utilities',        'D:\Atari\Utilities\'),
  (4,  'Applications',     'D:\Atari\Applications\'),
  (5,  'Education',        'D:\Atari\Education\'),
  (6,  'Music',            'D:\Atari\Music\'),
  (7,  'Graphics',         'D:\Atari\Graphics\'),
  (8,  'Languages',        'D:\Atari\Languages\'),
  (9,  'BASIC Programs',   'D:\Atari\Basic\'),
  (10, 'Adventures',       'D:\Atari\Adventures\'),
  (11, 'Sports',           'D:\Atari\Sports\'),
  (12, 'Magazines',        'D:\Atari\Magazines\'),
  (13, 'Cartridges',       'D:\Atari\Cartridges\'),
  (14, 'Executables',      'D:\Atari\Executables\'),
  (15, 'Cassettes',        'D:\Atari\Cassettes\'),
  (16, 'Homebrew',         'D:\Atari\Homebrew\'),
  (17, 'Atari ST',         'D:\Atari\ST\'),
  (18, 'Atari 2600',       'D:\Atari\2600\'),
  (19, 'Atari 5200',       'D:\Atari\5200\'),
  (20, 'Atari 7800',       'D:\Atari\7800\'),
  (21, 'Jaguar',           'D:\Atari\Jaguar\'),
  (22, 'Lynx',             'D:\Atari\Lynx\'),
  (23, 'Favourites',       'D:\Atari\Favourites\'),
  (24, 'Everything',       NULL),
  (25, 'Resident Cartridges', 'D:\Atari\Resident\');
