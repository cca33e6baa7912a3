-- A small shop database that shows what Quarzel can do: related tables with
-- primary, unique and multiple-column keys, an ENUM, a SET, TEXT and BLOB
-- columns, and a few hundred rows.
CREATE DATABASE IF NOT EXISTS shop CHARACTER SET utf8mb4;
USE shop;

CREATE TABLE customers (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  name VARCHAR(80) NOT NULL,
  email VARCHAR(120) NOT NULL,
  city VARCHAR(60) NULL,
  tier ENUM('basic','silver','gold') NOT NULL DEFAULT 'basic',
  created DATETIME NOT NULL,
  notes TEXT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uq_email (email),
  KEY ix_city_name (city, name)
) ENGINE=InnoDB;

CREATE TABLE products (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  sku CHAR(8) NOT NULL,
  title VARCHAR(100) NOT NULL,
  price DECIMAL(10,2) NOT NULL,
  tags SET('new','sale','eco','bulk') NOT NULL DEFAULT '',
  description TEXT NULL,
  thumbnail BLOB NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uq_sku (sku)
) ENGINE=InnoDB;

CREATE TABLE orders (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  customer_id INT UNSIGNED NOT NULL,
  ordered DATE NOT NULL,
  status ENUM('open','paid','shipped','cancelled') NOT NULL DEFAULT 'open',
  PRIMARY KEY (id),
  KEY ix_customer (customer_id),
  KEY ix_status_date (status, ordered),
  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customers (id)
) ENGINE=InnoDB;

CREATE TABLE order_items (
  order_id INT UNSIGNED NOT NULL,
  product_id INT UNSIGNED NOT NULL,
  quantity SMALLINT UNSIGNED NOT NULL DEFAULT 1,
  unit_price DECIMAL(10,2) NOT NULL,
  PRIMARY KEY (order_id, product_id),
  KEY ix_product (product_id),
  CONSTRAINT fk_items_order FOREIGN KEY (order_id) REFERENCES orders (id),
  CONSTRAINT fk_items_product FOREIGN KEY (product_id) REFERENCES products (id)
) ENGINE=InnoDB;

-- A table without a primary key, to show editing of rows identified by all columns.
CREATE TABLE visit_log (
  visited DATETIME NOT NULL,
  page VARCHAR(200) NOT NULL,
  agent VARCHAR(200) NULL
) ENGINE=InnoDB;

INSERT INTO customers (name, email, city, tier, created, notes)
SELECT CONCAT(ELT(1 + seq % 8, 'Anna', 'Bernd', 'Clara', 'David', 'Eva', 'Felix', 'Greta', 'Hugo'), ' ',
              ELT(1 + (seq * 7) % 9, 'Albers', 'Becker', 'Conrad', 'Dietz', 'Engel', 'Fischer', 'Graf', 'Hahn', 'Ibsen')),
       CONCAT('customer', seq, '@example.com'),
       ELT(1 + seq % 6, 'Berlin', 'Hamburg', 'München', 'Köln', 'Leipzig', NULL),
       ELT(1 + seq % 3, 'basic', 'silver', 'gold'),
       TIMESTAMP('2024-01-01') + INTERVAL seq * 37 HOUR,
       IF(seq % 5 = 0, CONCAT('Prefers delivery on ', ELT(1 + seq % 5, 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday'), '.'), NULL)
FROM seq_1_to_120;

INSERT INTO products (sku, title, price, tags, description, thumbnail)
SELECT CONCAT('SKU', LPAD(seq, 5, '0')),
       CONCAT(ELT(1 + seq % 6, 'Green', 'Red', 'Blue', 'Oak', 'Steel', 'Linen'), ' ',
              ELT(1 + seq % 5, 'Mug', 'Chair', 'Lamp', 'Notebook', 'Basket')),
       ROUND(2.5 + (seq * 13) % 180 + (seq % 100) / 100, 2),
       ELT(1 + seq % 5, '', 'new', 'sale', 'eco,bulk', 'new,eco'),
       CONCAT('A sturdy item, batch ', seq, '. Ships within ', 1 + seq % 4, ' days.'),
       IF(seq % 4 = 0, UNHEX(CONCAT('89504E470D0A1A0A', LPAD(HEX(seq), 8, '0'))), NULL)
FROM seq_1_to_60;

INSERT INTO orders (customer_id, ordered, status)
SELECT 1 + (seq * 17) % 120, DATE('2025-01-01') + INTERVAL seq DAY,
       ELT(1 + seq % 4, 'open', 'paid', 'shipped', 'cancelled')
FROM seq_1_to_200;

INSERT INTO order_items (order_id, product_id, quantity, unit_price)
SELECT o.seq, 1 + (o.seq * 7 + i.seq * 11) % 60, 1 + (o.seq + i.seq) % 4, 5 + ((o.seq * i.seq) % 90)
FROM seq_1_to_200 o, seq_1_to_3 i;

INSERT INTO visit_log (visited, page, agent)
SELECT TIMESTAMP('2025-06-01') + INTERVAL seq * 11 MINUTE,
       ELT(1 + seq % 4, '/', '/products', '/cart', '/checkout'),
       IF(seq % 3 = 0, NULL, 'Mozilla/5.0')
FROM seq_1_to_150;
